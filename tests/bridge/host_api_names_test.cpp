// Every HostApi parameter carries the name its catalogue argument has, so
// that the name an author reads in host_api.h is the name a decoded call shows
// the same value under (`call.Number("number3")`). The header is read as it is
// in the tree: each method's declarations, their parameters by name; outputs
// (pointers and non-const references) are not packet items and stand aside.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bridge/host_catalogue.h"

namespace {

// src/bridge/host_api.h, as it is in the tree.
const unsigned char kHostApiHeader[] = {
#include "bridge/host_api_h.inc"
};

// The header without its comments.
std::string Code() {
  const std::string_view text = reinterpret_cast<const char*>(kHostApiHeader);
  std::string code;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string_view::npos) break;
    }
    code += text[i];
  }
  return code;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Parameter {
  std::string name;
  bool output;
};

// One declared parameter: its last word, before any default.
Parameter ParameterOf(std::string_view text) {
  text = text.substr(0, text.find('='));
  size_t end = text.size();
  while (end > 0 && !IsWordChar(text[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && IsWordChar(text[begin - 1])) --begin;
  const bool output = text.find('*') != std::string_view::npos ||
                      (text.find('&') != std::string_view::npos && text.find("const") == std::string_view::npos);
  return {std::string(text.substr(begin, end - begin)), output};
}

// The input parameters of every declaration of `method`, one list each.
std::vector<std::vector<std::string>> Declarations(const std::string& code, const std::string& method) {
  std::vector<std::vector<std::string>> found;
  for (size_t at = code.find(method + "("); at != std::string::npos; at = code.find(method + "(", at + 1)) {
    if (at > 0 && IsWordChar(code[at - 1])) continue;
    const size_t open = at + method.size() + 1;
    const size_t close = code.find(')', open);
    std::vector<std::string> inputs;
    std::string_view list(code.data() + open, close - open);
    while (!list.empty()) {
      const size_t comma = std::min(list.find(','), list.size());
      const Parameter p = ParameterOf(list.substr(0, comma));
      if (!p.output && !p.name.empty()) inputs.push_back(p.name);
      list.remove_prefix(std::min(comma + 1, list.size()));
    }
    found.push_back(inputs);
  }
  return found;
}

// The catalogue's argument names in the order the method takes them: packet
// order, but for "输出日志", whose message comes first.
std::vector<std::string> ArgumentNames(const HostFunction& f) {
  std::vector<std::string> names(f.items.name, f.items.name + f.items.count);
  if (f.slot == 2) std::swap(names[0], names[1]);
  return names;
}

// `given` is `all` with some left out (an overload that sends their defaults).
bool LeavesSomeOut(const std::vector<std::string>& given, const std::vector<std::string>& all) {
  size_t k = 0;
  for (const std::string& name : all) {
    if (k < given.size() && given[k] == name) ++k;
  }
  return k == given.size();
}

TEST(HostApiNames, EveryParameterCarriesItsCatalogueArgumentsName) {
  const std::string code = Code();
  int methods = 0;
  for (const HostFunction& f : kHostFunctions) {
    const std::vector<std::string> names = ArgumentNames(f);
    const auto declarations = Declarations(code, f.method);
    ASSERT_FALSE(declarations.empty()) << f.method << " is not declared";
    bool complete = false;
    for (const std::vector<std::string>& given : declarations) {
      complete |= given == names;
      std::string shown;
      for (const std::string& n : given) shown += " " + n;
      EXPECT_TRUE(LeavesSomeOut(given, names)) << f.method << " (slot " << f.slot << ") names its parameters" << shown;
    }
    EXPECT_TRUE(complete) << f.method << " has no declaration that takes every argument";
    ++methods;
  }
  EXPECT_EQ(methods, 102);
}

// The check itself: a parameter named apart from its argument is seen.
TEST(HostApiNames, SeeAParameterNamedApart) {
  const std::string code = "bool HandleGroupRequest(int64_t account, int32_t number1, int32_t number2, int64_t number3,\n"
                           "  int64_t long2, int64_t long3, int32_t number6, const GbkText& reason, bool flag);\n"
                           "bool SendGroupMessage(int64_t account, int64_t group, const GbkText& text,\n"
                           "  int32_t* number1 = nullptr, int32_t* number2 = nullptr);  // 22\n";
  const auto request = Declarations(code, "HandleGroupRequest");
  ASSERT_EQ(request.size(), 1u);
  EXPECT_FALSE(LeavesSomeOut(request[0], ArgumentNames(HostFunctionAt(15))));
  const auto send = Declarations(code, "SendGroupMessage");
  ASSERT_EQ(send.size(), 1u);
  EXPECT_EQ(send[0], ArgumentNames(HostFunctionAt(22)));
}

}  // namespace
