// The host's side of the plug-in boundary, simulated: a function table of its
// own host functions, the callback that hands the table over during Init_Vora,
// a record of every call the plug-in makes and a scripted reply table.
//
// Host functions are real functions of this process, some written in the C
// calling convention and some in the standard Windows one, as a host may
// have them; each records its call and answers from the reply table:
//   - a rule for the function whose packet prefix the packet starts with (the
//     longest such prefix wins; an empty prefix is the function's reply),
//   - otherwise the default reply (the empty text at first).
// A reply is a text returned as given (normally hex) or a null pointer.
//
// One SimulatedHost is the process's host at a time: its functions and its
// table callback answer through it. The plug-in may call from any thread;
// every member is safe to use while it does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace hostsim {

enum class Convention { kCdecl, kStdcall };
const char* ConventionName(Convention convention);

struct ScriptedReply {
  std::string text;
  bool null = false;  // the host function returns a null pointer
  static ScriptedReply Text(std::string t) { return {std::move(t), false}; }
  static ScriptedReply Null() { return {{}, true}; }
};

struct HostCall {
  std::string name;          // GBK, as in the table
  Convention convention = Convention::kCdecl;
  bool by_address = false;   // called with (signature, address, length)
  std::string signature;     // the first argument
  std::string packet_text;   // the second argument of the standard form
  ByteBuffer packet;         // the packet: packet_text decoded, or the bytes at the address
  int32_t packet_length = 0; // the third argument of the by-address form
  ScriptedReply reply;       // what the host answered
};

struct OfferedFunction {
  std::string name;
  Convention convention = Convention::kCdecl;
  bool by_address = false;
  uint32_t address = 0;
};

class SimulatedHost {
 public:
  // With `offer_catalogue`, offers every host function the plug-in knows, the
  // conventions alternating by slot (even slots C, odd slots standard) and
  // "自身_取等级加速情况" in the by-address form.
  explicit SimulatedHost(bool offer_catalogue = true);
  ~SimulatedHost();
  SimulatedHost(const SimulatedHost&) = delete;
  SimulatedHost& operator=(const SimulatedHost&) = delete;

  // ---- the function table ----
  // Adds a function, or changes how an offered one is written (it gets a new
  // address). False when the simulator has no entry left.
  bool Offer(const std::string& name, Convention convention, bool by_address = false);
  void Withdraw(const std::string& name);
  void WithdrawAll();
  std::vector<OfferedFunction> Functions() const;  // in the order offered
  // The hex text of the serialised table (text keys, 32-bit integer values),
  // or the text set with SetTableText.
  std::string TableText() const;
  void SetTableText(const std::string& text);
  void ClearTableText();
  // The address handed to Init_Vora: a function without arguments that
  // returns TableText().
  static uint32_t TableCallbackAddress();
  int TableRequests() const;

  // ---- replies ----
  void SetReply(const std::string& name, const ScriptedReply& reply);
  void SetReplyWhen(const std::string& name, const ByteBuffer& packet_prefix, const ScriptedReply& reply);
  void SetDefaultReply(const ScriptedReply& reply);
  void ClearReplies();

  // ---- calls ----
  std::vector<HostCall> Calls() const;
  void ClearCalls();
  // Called on the plug-in's thread after each call is recorded, and at each
  // table request; for printing calls as they happen.
  void SetCallObserver(std::function<void(const HostCall&)> observer);
  void SetTableObserver(std::function<void(int functions)> observer);

  // Used by the host functions and the table callback.
  static SimulatedHost* Current();
  const char* Answer(int entry, const char* signature, const char* packet_text, uint32_t address, int32_t length);
  const char* AnswerTableRequest();

 private:
  struct Function {
    OfferedFunction offer;
    int entry = -1;
  };
  struct Rule {
    ByteBuffer prefix;
    ScriptedReply reply;
  };

  std::string TableTextLocked() const;
  ScriptedReply ReplyFor(const std::string& name, const ByteBuffer& packet) const;
  void ReleaseEntry(int entry);

  mutable std::mutex mutex_;
  std::vector<Function> functions_;
  std::vector<bool> entry_used_;
  bool table_overridden_ = false;
  std::string table_text_;
  int table_requests_ = 0;
  std::map<std::string, std::vector<Rule>> replies_;
  ScriptedReply default_reply_;
  std::vector<HostCall> calls_;
  std::function<void(const HostCall&)> call_observer_;
  std::function<void(int)> table_observer_;
};

// The packet of the account functions ("账号_可否二次登录", "账号_上线" and the
// like): the account number as a big-endian i64.
ByteBuffer AccountPacket(int64_t account);
// The account number at the start of such a packet (from fewer than 8 bytes,
// what they hold).
int64_t PacketAccount(const ByteBuffer& packet);

// The entries of a serialised table with text keys and text values (the
// identity record), in the order the bytes hold them. False when the bytes
// are not such a table or end inside an entry.
bool ReadTextTable(const ByteBuffer& bytes, std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace hostsim
