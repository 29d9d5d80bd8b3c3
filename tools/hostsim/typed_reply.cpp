#include "typed_reply.h"

#include "base/gbk_text.h"
#include "bridge/hex_text.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_writer.h"
#include "values.h"

namespace hostsim {
namespace {

using Fields = std::vector<std::pair<const char*, WireKind>>;

// The fields of one list entry or record, in reply order (host_catalogue.h).
Fields FieldsOfReply(const HostFunction& f) {
  Fields fields;
  for (const RecordField& field : FieldsOf(f.record)) {
    fields.emplace_back(field.name, field.kind);
  }
  return fields;
}

std::string RecordForm(const HostFunction& f) {
  std::string out;
  for (const auto& [name, kind] : FieldsOfReply(f)) out += std::string(out.empty() ? "" : " ") + "<" + name + ">";
  return out;
}

// The words between separators; ';' separates records.
std::vector<std::vector<Word>> Records(const std::vector<Word>& words) {
  // It starts with one open record, so words before the first ';' have a place to go: "1; 2" gives
  // {1} and {2}.
  std::vector<std::vector<Word>> records(1);
  for (const Word& w : words) {
    if (w.separator == ';') {
      records.emplace_back();
    } else {
      records.back().push_back(w);
    }
  }
  // Only an input without words comes out as no records, the empty list. "1;" keeps its empty
  // second record, which WriteRecord then refuses for its field count.
  if (records.size() == 1 && records[0].empty()) records.clear();
  return records;
}

bool WriteRecord(PacketWriter& w, const HostFunction& f, const std::vector<Word>& words, std::string& error) {
  const Fields fields = FieldsOfReply(f);
  if (words.size() != fields.size()) {
    error = "a record has " + std::to_string(fields.size()) + " fields, " + RecordForm(f) + "; this one has " +
            std::to_string(words.size());
    return false;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    PacketValue v;
    if (!ParseValue(fields[i].second, words[i], v, error)) {
      error = std::string(fields[i].first) + ": " + error;
      return false;
    }
    WritePacketValue(w, v);
  }
  return true;
}

// Quoting tells the word from the text: an upload whose text is "none" is written with quotes.
bool IsNone(const std::vector<Word>& words) { return words.size() == 1 && !words[0].quoted && words[0].text == "none"; }

std::string RenderRecord(PacketReader& r, const HostFunction& f) {
  std::string out;
  for (const auto& [name, kind] : FieldsOfReply(f)) {
    if (!out.empty()) out += " ";
    out += RenderPacketValue(ReadPacketValue(r, kind));
  }
  return out;
}

// What the reply was before its bytes were read: printed as given.
std::string AsGiven(const ScriptedReply& reply) {
  // The result stays within 120 bytes: at most 117 of text, then three dots. The cut falls between
  // characters, so with two-byte characters 116 bytes are kept, as the next one would end at 118.
  if (reply.text.size() <= 120) return reply.text;
  size_t end = 0;
  while (end < reply.text.size() && end + GbkCharLength(reply.text, end) <= 117) end += GbkCharLength(reply.text, end);
  return reply.text.substr(0, end) + "...";
}

}  // namespace

std::string ReplyForm(const HostFunction& f) {
  switch (f.reply) {
    case Reply::kNone: return "no reply (the plug-in does not read it)";
    case Reply::kOk: return "true or false";
    case Reply::kStatus: return "a number from 0 to 255";
    case Reply::kInt32:
    case Reply::kInt64: return "a number";
    case Reply::kText:
    case Reply::kRawText: return "a text";
    case Reply::kSent: return "<number1> <number2>, or none";
    case Reply::kUpload: return "a text, or none";
    case Reply::kIdList:
    case Reply::kRecordList: return RecordForm(f) + "; " + RecordForm(f) + "; ... (nothing: the empty list)";
    case Reply::kRecord: return RecordForm(f) + ", or none";
  }
  return "";
}

bool EncodeReply(const HostFunction& f, const std::vector<Word>& words, ScriptedReply& reply, std::string& error) {
  PacketWriter w;
  w.Reset();
  const auto fail = [&](const std::string& why) {
    error = why.empty() ? std::string(f.name) + " takes " + ReplyForm(f) : why;
    return false;
  };
  const std::vector<std::vector<Word>> records = Records(words);
  const bool single = records.size() == 1 && records[0].size() == 1;
  PacketValue v;
  switch (f.reply) {
    case Reply::kNone: return fail("");
    case Reply::kOk:
    case Reply::kStatus:
    case Reply::kInt32:
    case Reply::kInt64:
    case Reply::kText:
    case Reply::kRawText: {
      const WireKind kind = f.reply == Reply::kOk       ? WireKind::kBool8
                             : f.reply == Reply::kStatus ? WireKind::kBool8
                             : f.reply == Reply::kInt32  ? WireKind::kI32
                             : f.reply == Reply::kInt64  ? WireKind::kI64
                                                         : WireKind::kTextTail;
      if (!single) return fail(std::string(f.name) + " takes one value, " + ReplyForm(f) + " (quote a text that has spaces)");
      if (f.reply == Reply::kOk && words[0].text != "true" && words[0].text != "false") return fail("");
      if (!ParseValue(kind, words[0], v, error)) return fail(error);
      if (f.reply == Reply::kRawText) {
        reply = ScriptedReply::Text(v.text);
        return true;
      }
      WritePacketValue(w, v);
      break;
    }
    case Reply::kSent:
    case Reply::kUpload:
    case Reply::kRecord:
      if (IsNone(words)) {
        w.WriteU8(0);
        break;
      }
      if (records.size() != 1) return fail("");
      w.WriteU8(1);
      if (f.reply == Reply::kSent) {
        if (records[0].size() != 2) return fail("");
        for (const Word& word : records[0]) {
          if (!ParseValue(WireKind::kI32, word, v, error)) return fail(error);
          WritePacketValue(w, v);
        }
      } else if (f.reply == Reply::kUpload) {
        if (!single) return fail(std::string(f.name) + " takes one text, or none (quote a text that has spaces)");
        w.WriteTextTail(words[0].text);
      } else if (!WriteRecord(w, f, records[0], error)) {
        return fail(error);
      }
      break;
    case Reply::kIdList:
    case Reply::kRecordList:
      w.WriteI32(static_cast<int32_t>(records.size()));
      for (size_t i = 0; i < records.size(); ++i) {
        if (!WriteRecord(w, f, records[i], error)) return fail("record " + std::to_string(i + 1) + ": " + error);
      }
      break;
  }
  reply = ScriptedReply::Text(BytesToHexText(w.GetPacket()));
  return true;
}

std::string RenderReply(const HostFunction* f, const ScriptedReply& reply) {
  if (reply.null) return "<null>";
  if (reply.text.empty()) return "(empty)";
  if (f && f->reply == Reply::kRawText) return QuotedText(reply.text);
  ByteBuffer bytes;
  if (!f || f->reply == Reply::kNone || !ParseHex(reply.text, bytes)) return AsGiven(reply);
  PacketReader r;
  r.AttachBytes(bytes);
  std::string out;
  switch (f->reply) {
    case Reply::kOk: out = RenderPacketValue(ReadPacketValue(r, WireKind::kBool8)); break;
    case Reply::kStatus: out = std::to_string(r.ReadU8()); break;
    case Reply::kInt32: out = RenderPacketValue(ReadPacketValue(r, WireKind::kI32)); break;
    case Reply::kInt64: out = RenderPacketValue(ReadPacketValue(r, WireKind::kI64)); break;
    case Reply::kText: out = RenderPacketValue(ReadPacketValue(r, WireKind::kTextTail)); break;
    case Reply::kSent:
    case Reply::kUpload:
    case Reply::kRecord: {
      const uint8_t b = r.ReadU8();
      if (f->reply == Reply::kSent ? b != 1 : b == 0) {
        out = b == 0 ? "none" : "none (first byte " + std::to_string(b) + ")";
      } else if (f->reply == Reply::kSent) {
        out = RenderPacketValue(ReadPacketValue(r, WireKind::kI32));
        out += " " + RenderPacketValue(ReadPacketValue(r, WireKind::kI32));
      } else if (f->reply == Reply::kUpload) {
        out = RenderPacketValue(ReadPacketValue(r, WireKind::kTextTail));
      } else {
        out = RenderRecord(r, *f);
      }
      break;
    }
    case Reply::kIdList:
    case Reply::kRecordList: {
      const PacketValue count = ReadPacketValue(r, WireKind::kI32);
      if (!count.present) {
        out = "?";
        break;
      }
      if (count.number <= 0) {
        out = count.number == 0 ? "(the empty list)" : "(count " + std::to_string(count.number) + ")";
        break;
      }
      constexpr int64_t kShown = 20;
      int64_t shown = 0;
      for (; shown < count.number && shown < kShown && r.Remaining() > 0; ++shown) {
        out += (shown ? "; " : "") + RenderRecord(r, *f);
      }
      if (shown < count.number) out += (shown ? "; " : "") + std::string("... (count ") + std::to_string(count.number) + ")";
      break;
    }
    case Reply::kNone:
    case Reply::kRawText: break;
  }
  if (r.Remaining() > 0) out += " (+" + std::to_string(r.Remaining()) + " bytes)";
  return out;
}

}  // namespace hostsim
