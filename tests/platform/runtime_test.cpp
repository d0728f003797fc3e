/*
 * Checks how a program ends under the runtime, how its errors are reported, and how it sees the
 * wall clock and data files. RunProgram runs a body, then the exit handlers reached through
 * ExitProc, and returns the status. The three handlers note their letter and the ExitCode they see
 * in ran, and each puts back the handler saved at its installation, which is how the next one gets
 * its turn. These variables are shared by the tests, so ran and haltInB are reset before each one.
 */
#include "platform/runtime/runtime.h"

#include <string>
#include <vector>

#include "fixture.h"

namespace quinta::testing {
namespace {

using namespace quinta::rt;

std::vector<std::string> ran;
ExitProcedure savedA, savedB, savedC;
int haltInB = -1;  // B halts with this code when set

void HandlerA() {
  ran.push_back("A" + std::to_string(ExitCode));
  ExitProc = savedA;
}
void HandlerB() {
  ran.push_back("B" + std::to_string(ExitCode));
  // The chain is put back before the possible halt. Halting then goes on with A, and B-end is left
  // out.
  ExitProc = savedB;
  if (haltInB >= 0) Halt(static_cast<int16_t>(haltInB));
  ran.push_back("B-end");
}
void HandlerC() {
  ran.push_back("C" + std::to_string(ExitCode));
  ExitProc = savedC;
}

// Each handler is saved as the predecessor of the next, so C heads the chain, followed by B, A and
// whatever was installed before.
void InstallThree() {
  savedA = ExitProc;
  ExitProc = HandlerA;
  savedB = ExitProc;
  ExitProc = HandlerB;
  savedC = ExitProc;
  ExitProc = HandlerC;
}

class RuntimeTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ran.clear();
    haltInB = -1;
  }
};

void Deep(int n) {
  // Halt does not return, so none of the waiting calls gets to its last line. Deep(20) halts in
  // the twenty-first call.
  if (n == 0) Halt(5);
  if (n > 0) Deep(n - 1);
  ran.push_back("not reached");
}

TEST_F(RuntimeTest, ExitChainRunsNewestFirstEachOnce) {
  struct Case {
    const char* name;
    void (*body)();
    int haltInB;
    std::vector<std::string> ran;
    int status;
  };
  // A halt inside a handler changes the code for those still to run: C and B see 1, A sees 9.
  // Handlers get the full 300, while the status keeps its low byte, 300 - 256 = 44.
  const Case cases[] = {
      {"normal end", [] { InstallThree(); }, -1, {"C0", "B0", "B-end", "A0"}, 0},
      {"halt deep in the stack",
       [] { InstallThree(), Deep(20); },
       -1,
       {"C5", "B5", "B-end", "A5"},
       5},
      {"halt inside a handler", [] { InstallThree(), Halt(1); }, 9, {"C1", "B1", "A9"}, 9},
      {"status is the low byte",
       [] { InstallThree(), Halt(300); },
       -1,
       {"C300", "B300", "B-end", "A300"},
       44},
  };
  for (const auto& c : cases) {
    ran.clear();
    ResetRuntime();
    haltInB = c.haltInB;
    EXPECT_EQ(RunProgram(c.body), c.status) << c.name;
    EXPECT_EQ(ran, c.ran) << c.name;
    EXPECT_EQ(ExitProc, nullptr);
  }
}

TEST_F(RuntimeTest, HandlerThatEndsWithoutPuttingTheChainBackEndsIt) {
  RunProgram([] {
    InstallThree();
    ExitProc = [] {
      ran.push_back("D");
      Halt(3);  // savedD never restored: C, B and A are skipped
    };
  });
  // A single D also shows that a handler is taken out of ExitProc before it runs. Otherwise its
  // Halt would start it again.
  EXPECT_EQ(ran, std::vector<std::string>{"D"});
}

TEST_F(RuntimeTest, RunErrorReportsUnlessAHandlerHalts) {
  // Uncleared: reported on the text screen and returned.
  EXPECT_EQ(RunProgram([] { IOCheck(0), IOCheck(2, "reading A.DAT"); }), 2);
  EXPECT_TRUE(ErrorPending);
  EXPECT_EQ(Row(0), "Runtime error 2");
  EXPECT_EQ(FirstStop.code, 2);
  EXPECT_EQ(FirstStop.doing, "reading A.DAT");

  // A handler's Halt clears it: no report, the handler's status; the first
  // stop is still kept for the host, whatever the handlers did after it.
  Boot();
  // The run error 106 starts the topmost handler, which stands in for C. Its own error 5 moves on
  // to B, which logs B5 and halts with 0, so A logs A0 and the status is 0.
  EXPECT_EQ(RunProgram([] {
              InstallThree();
              haltInB = 0;
              ExitProc = [] {
                ExitProc = savedC;
                RunError(5, "closing B.DAT");
              };
              RunError(106);
            }),
            0);
  EXPECT_FALSE(ErrorPending);
  EXPECT_EQ(ran, (std::vector<std::string>{"B5", "A0"}));
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(FirstStop.code, 106);
  EXPECT_EQ(FirstStop.doing, "");

  // A normal end leaves none; a new run forgets the last one.
  EXPECT_EQ(RunProgram([] {}), 0);
  EXPECT_EQ(FirstStop.code, 0);
}

TEST_F(RuntimeTest, StopsAreNamedWithWhatThePlatformWasDoing) {
  struct Case {
    RunStop stop;
    const char* text;
  } cases[] = {
      {{3, "changing to the directory C:\\DEVKIT"},
       "run-time error 3 (path not found) changing to the directory C:\\DEVKIT"},
      {{kReadError, "reading QUINTA.PFT"}, "run-time error 100 (read error) reading QUINTA.PFT"},
      {{kNotOpen, ""}, "run-time error 103 (file not open)"},
      {{200, ""}, "run-time error 200"},  // a number without a name
  };
  // A number with a known name shows it in brackets, and what was being done follows if there is
  // any. Otherwise the number stands alone.
  for (const auto& c : cases) EXPECT_EQ(DescribeStop(c.stop), c.text);
}

// Only a host that gives the machine a wall clock lets the program see one.
TEST_F(RuntimeTest, TheWallClockIsTheHostsToGive) {
  EXPECT_FALSE(WallClockUs().has_value());
  int64_t now = 5;
  // The clock captures now by reference, so the later change shows without another boot.
  Boot([&now](machine::Config& c) { c.wallClockUs = [&now] { return now; }; });
  EXPECT_EQ(WallClockUs(), 5);
  now = 300005;
  EXPECT_EQ(WallClockUs(), 300005);
  platform::Bind(nullptr);
  EXPECT_FALSE(WallClockUs().has_value());
  platform::Bind(&M());
}

TEST_F(RuntimeTest, HostStopPassesThrough) {
  // The stop is an exception that must cross RunProgram unchanged, not count as an end of the
  // program.
  EXPECT_THROW(RunProgram([] {
                 InstallThree();
                 throw machine::HostStop{124};
               }),
               machine::HostStop);
  EXPECT_TRUE(ran.empty()) << "no exit handler runs when the host stops the run";
}

TEST_F(RuntimeTest, DataFiles) {
  DataFile f;
  Assign(f, "SCORES.HSC");
  EXPECT_EQ(Reset(f), 2);
  // The failed Reset left the file closed, so there is nothing to close.
  EXPECT_EQ(Close(f), kNotOpen);
  ASSERT_EQ(Rewrite(f), 0);
  const std::string data = "0123456789";
  uint16_t n = 0;
  ASSERT_EQ(BlockWrite(f, {reinterpret_cast<const uint8_t*>(data.data()), data.size()}, n), 0);
  EXPECT_EQ(n, 10);
  uint32_t size = 0;
  ASSERT_EQ(Seek(f, 4), 0);
  ASSERT_EQ(FileSize(f, size), 0);
  EXPECT_EQ(size, 10u);
  std::array<uint8_t, 20> buf{};
  ASSERT_EQ(BlockRead(f, buf, n), 0);  // the size did not move the position
  // Only six bytes remain after position 4. A short read is no error, and the count tells how much
  // of the buffer is valid.
  EXPECT_EQ(n, 6);
  EXPECT_EQ(buf[0], '4');
  ASSERT_EQ(Close(f), 0);

  // Mode 0 makes Reset open for reading only, so the write below is refused with 5.
  FileMode = 0;
  ASSERT_EQ(Reset(f), 0);
  EXPECT_EQ(f.state, FileState::Input);
  EXPECT_EQ(BlockWrite(f, std::span<const uint8_t>(buf).first(1), n), 5);
  Close(f);
  // FileMode is shared by later opens, so it goes back to reading and writing.
  FileMode = 2;
  EXPECT_EQ(Get("SCORES.HSC"), data);
}

}  // namespace
}  // namespace quinta::testing
