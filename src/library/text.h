// The program's length-counted texts: code page 437 bytes with a fixed
// capacity; assigning a longer text cuts it at the end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace quinta::library {

template <size_t Capacity>
class FixedText {
 public:
  static constexpr size_t kCapacity = Capacity;
  FixedText() = default;
  FixedText(std::string_view s) { Assign(s); }    // NOLINT: texts convert freely
  FixedText(const char* s) { Assign(s); }         // NOLINT
  FixedText(const std::string& s) { Assign(s); }  // NOLINT
  template <size_t N>
  FixedText(const FixedText<N>& o) {
    Assign(o.view());
  }  // NOLINT

  void Assign(std::string_view s) {
    len_ = std::min(s.size(), Capacity);
    std::copy_n(s.data(), len_, data_);
  }
  std::string_view view() const { return {data_, len_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  // 1-based, as the program counts; out of range reads give 0.
  uint8_t at(size_t pos) const {
    return pos >= 1 && pos <= len_ && pos <= Capacity ? static_cast<uint8_t>(data_[pos - 1]) : 0;
  }
  uint8_t operator[](size_t i) const { return static_cast<uint8_t>(data_[i]); }
  FixedText& operator+=(std::string_view s) {
    size_t n = std::min(s.size(), Capacity - len_);
    std::copy_n(s.data(), n, data_ + len_);
    len_ += n;
    return *this;
  }
  FixedText& operator+=(char c) { return *this += std::string_view(&c, 1); }
  friend FixedText operator+(FixedText a, std::string_view b) { return a += b; }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

 private:
  size_t len_ = 0;
  char data_[Capacity]{};
};

using ShortText = FixedText<90>;
using LongText = FixedText<255>;

ShortText UpperCase(const ShortText& text);
ShortText TrimRight(const ShortText& text);
LongText CopyRange(const LongText& text, int16_t first, int16_t last);
ShortText PadLeft(const ShortText& text, int16_t width);
ShortText IntToText(int16_t value);

}  // namespace quinta::library
