// Formatted and free-layout output.
//
// Every listing layout is written through one interpreter of edit-descriptor
// formats, given as the string it is specified in: Iw, Iw.m, Fw.d, Ew.d,
// Dw.d, Ew.dEe, Dw.dEe, Gw.d, kP scale factors, Aw / A, nX, Tn, /, quoted texts ('..'
// or ".."), nH texts, repeat counts and nested groups with format reversion,
// and ':' . A number that does not fit its field is written as w asterisks.
// The outer parentheses are optional: "(1X,I5)" and "1X,I5" are the same.
//
// Free layout (list-directed) output: one leading blank, then the items,
// each write starting a new record.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace golt::fio {

// One output item: an integer, a real or a text.
struct Item {
  enum class Kind : std::uint8_t { Int, Real, Text };
  Kind kind;
  std::int64_t i = 0;
  double r = 0.0;
  std::string_view s;

  Item(int v) : kind(Kind::Int), i(v) {}
  Item(long v) : kind(Kind::Int), i(v) {}
  Item(long long v) : kind(Kind::Int), i(v) {}
  Item(unsigned v) : kind(Kind::Int), i(v) {}
  Item(double v) : kind(Kind::Real), r(v) {}
  Item(const char* v) : kind(Kind::Text), s(v) {}
  Item(std::string_view v) : kind(Kind::Text), s(v) {}
  Item(const std::string& v) : kind(Kind::Text), s(v) {}
};

// Builds an item list from arrays, for layouts such as "(4(1PD18.9))".
std::vector<Item> items_of(std::span<const double> values);
std::vector<Item> items_of(std::span<const std::int32_t> values);

// Formats the items into records (lines) without writing them.
std::vector<std::string> format_lines(std::string_view format, std::span<const Item> items);
inline std::vector<std::string> format_lines(std::string_view format,
                                             std::initializer_list<Item> items) {
  return format_lines(format, std::span<const Item>(items.begin(), items.size()));
}

// Formats and writes the records to a unit.
void write_fmt(int unit, std::string_view format, std::span<const Item> items);
inline void write_fmt(int unit, std::string_view format, std::initializer_list<Item> items = {}) {
  write_fmt(unit, format, std::span<const Item>(items.begin(), items.size()));
}

// Free layout: " item item ..." as one record.
std::string free_layout(std::span<const Item> items);
void write_free(int unit, std::span<const Item> items);
inline void write_free(int unit, std::initializer_list<Item> items) {
  write_free(unit, std::span<const Item>(items.begin(), items.size()));
}

}  // namespace golt::fio
