// A headless run of the host's test program under a script of 10,000 keys.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void BM_ScriptOf10000Keys(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "quinta_bench_script";
  std::filesystem::create_directories(dir);
  {
    std::ofstream s(dir / "keys.txt");
    const std::string plain = "adeghijklmnoprstuvwxyz";  // keys the program only echoes
    for (int i = 0; i < 10000; i += 20) s << "type " << plain.substr(i % 3, 20) << "\n";
    s << "key esc\n";
  }
  const std::string cmd =
      "cd '" + dir.string() + "' && '" QUINTA_TESTPROG "' --headless --script keys.txt >/dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScriptOf10000Keys)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
