// The host's account list as the worker reads it: once per pass, in C++,
// with the JSON check of the script objects (script/json_literal.h), so that
// no step of it is out of reach of the worker's stop however long the list.
//
// The list is a JSON object with one member per account, named by its
// number, whose value is an object with a text member "附加信息" (its state).
// The members come out in the order of their first appearance, each name
// once (a later duplicate replaces the value, as it would in the script
// engine, whose reading this matches: a name is cut at a U+0000). A member
// is an account only when its name is one: decimal digits only, no sign,
// blank or leading zero, 1 to 2^63 - 1. Every other member is listed as
// number 0 and skipped by the worker, so no account 0 or -1 is ever asked
// about. Only a text "附加信息" (with U+2400 read as a backslash, as the
// script object hands it out) can make an account a candidate.
//
// A text that is not JSON, or whose root is not an object, lists nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

struct ListedAccount {
  int64_t number = 0;  // 0: the member's name is no account number
  bool candidate = false;
};

// Reads `json` (GBK) into `accounts`; `is_candidate` judges a "附加信息"
// text (GBK) of up to SettingsFile::kLongestTuningValue bytes (a longer one
// is no candidate and is not always asked about). `keep_going` is asked at least every few milliseconds of work;
// when it answers false the read ends, and so does the result: false.
bool ReadAccountList(std::string_view json, const std::function<bool(std::string_view info)>& is_candidate,
                     const std::function<bool()>& keep_going, std::vector<ListedAccount>& accounts);

// The account number a member name stands for, by the rule above.
std::optional<int64_t> AccountNumber(std::wstring_view name);
