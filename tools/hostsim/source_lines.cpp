#include "source_lines.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads little-endian values from a run of bytes; a read past its end sets
// `bad` and gives 0.
class Bytes {
 public:
  explicit Bytes(std::string_view data, size_t at = 0) : data_(data), at_(at <= data.size() ? at : data.size()) {}

  bool bad() const { return bad_; }
  size_t at() const { return at_; }
  size_t left() const { return data_.size() - at_; }
  void Seek(size_t at) {
    if (at > data_.size()) bad_ = true;
    at_ = at <= data_.size() ? at : data_.size();
  }
  void Skip(uint64_t n) {
    if (n > left()) {
      bad_ = true;
      at_ = data_.size();
    } else {
      at_ += static_cast<size_t>(n);
    }
  }
  uint64_t Fixed(int size) {
    if (static_cast<size_t>(size) > left()) {
      bad_ = true;
      at_ = data_.size();
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(data_[at_ + i])) << (8 * i);
    at_ += size;
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(Fixed(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Fixed(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Fixed(4)); }
  uint64_t Uleb() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = U8();
      if (bad_) return 0;
      if (shift < 64) v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  int64_t Sleb() {
    int64_t v = 0;
    int shift = 0;
    uint8_t b = 0;
    do {
      b = U8();
      if (bad_) return 0;
      if (shift < 64) v |= static_cast<int64_t>(b & 0x7F) << shift;
      shift += 7;
    } while (b & 0x80);
    if (shift < 64 && (b & 0x40)) v |= static_cast<int64_t>(~uint64_t{0} << shift);
    return v;
  }
  std::string_view CString() {
    const size_t end = data_.find('\0', at_);
    if (end == std::string_view::npos) {
      bad_ = true;
      at_ = data_.size();
      return {};
    }
    const std::string_view s = data_.substr(at_, end - at_);
    at_ = end + 1;
    return s;
  }

 private:
  std::string_view data_;
  size_t at_;
  bool bad_ = false;
};

std::string_view StringAt(std::string_view strings, uint64_t offset) {
  if (offset >= strings.size()) return {};
  const size_t end = strings.find('\0', static_cast<size_t>(offset));
  return strings.substr(static_cast<size_t>(offset), (end == std::string_view::npos ? strings.size() : end) - offset);
}

std::string Joined(std::string_view folder, std::string_view name) {
  if (name.empty() || folder.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) {
    return std::string(name);
  }
  std::string out(folder);
  if (out.back() != '/' && out.back() != '\\') out += '/';
  return out + std::string(name);
}

// DWARF forms that a version 5 file or folder entry may use.
enum : uint64_t {
  kFormBlock = 0x09, kFormData1 = 0x0b, kFormData2 = 0x05, kFormData4 = 0x06, kFormData8 = 0x07,
  kFormData16 = 0x1e, kFormString = 0x08, kFormStrp = 0x0e, kFormLineStrp = 0x1f, kFormUdata = 0x0f,
};
enum : uint64_t { kPath = 1, kDirectoryIndex = 2 };

struct EntryValue {
  std::string_view text;
  uint64_t number = 0;
};

bool ReadForm(Bytes& b, uint64_t form, std::string_view line_strings, std::string_view strings, EntryValue& v) {
  switch (form) {
    case kFormString: v.text = b.CString(); break;
    case kFormLineStrp: v.text = StringAt(line_strings, b.U32()); break;
    case kFormStrp: v.text = StringAt(strings, b.U32()); break;
    case kFormUdata: v.number = b.Uleb(); break;
    case kFormData1: v.number = b.U8(); break;
    case kFormData2: v.number = b.U16(); break;
    case kFormData4: v.number = b.U32(); break;
    case kFormData8: v.number = b.Fixed(8); break;
    case kFormData16: b.Skip(16); break;
    case kFormBlock: b.Skip(b.Uleb()); break;
    default: return false;
  }
  return !b.bad();
}

// A version 5 table of folders or files: the entries' paths and folder indexes.
bool ReadEntries(Bytes& b, std::string_view line_strings, std::string_view strings,
                 std::vector<std::pair<std::string_view, uint64_t>>& entries) {
  const uint8_t format_count = b.U8();
  std::vector<std::pair<uint64_t, uint64_t>> format;
  for (int i = 0; i < format_count && !b.bad(); ++i) {
    const uint64_t type = b.Uleb();
    format.emplace_back(type, b.Uleb());
  }
  const uint64_t count = b.Uleb();
  if (b.bad() || count > b.left()) return false;
  for (uint64_t i = 0; i < count; ++i) {
    std::pair<std::string_view, uint64_t> entry;
    for (const auto& [type, form] : format) {
      EntryValue v;
      if (!ReadForm(b, form, line_strings, strings, v)) return false;
      if (type == kPath) entry.first = v.text;
      if (type == kDirectoryIndex) entry.second = v.number;
    }
    entries.push_back(entry);
  }
  return true;
}

}  // namespace

SourceLine FindInLineTables(std::string_view debug_line, std::string_view line_strings, std::string_view strings,
                            uint64_t address) {
  SourceLine best;
  uint64_t best_distance = UINT64_MAX;
  Bytes b(debug_line);
  while (b.left() >= 4 && !b.bad()) {
    const uint32_t length = b.U32();
    if (length >= 0xFFFFFFF0u || length > b.left()) break;  // 64-bit form or cut short
    const size_t end = b.at() + length;
    Bytes u(debug_line.substr(0, end), b.at());
    b.Seek(end);
    const uint16_t version = u.U16();
    if (version < 2 || version > 5) continue;
    if (version >= 5) {
      const uint8_t address_size = u.U8();
      u.U8();  // segment selector size
      if (address_size != 4 && address_size != 8) continue;
    }
    const uint32_t header_length = u.U32();
    const size_t program = u.at() + header_length;
    const uint8_t min_length = u.U8();
    if (version >= 4) u.U8();  // maximum operations per instruction: 1 on x86
    const bool default_is_stmt = u.U8() != 0;
    const int8_t line_base = static_cast<int8_t>(u.U8());
    const uint8_t line_range = u.U8();
    const uint8_t opcode_base = u.U8();
    if (u.bad() || line_range == 0 || opcode_base == 0) continue;
    std::vector<uint8_t> lengths(opcode_base);
    for (int i = 1; i < opcode_base; ++i) lengths[i] = u.U8();

    // Folders and files; what a row's file number names.
    std::vector<std::string> files;
    if (version >= 5) {
      std::vector<std::pair<std::string_view, uint64_t>> folders, names;
      if (!ReadEntries(u, line_strings, strings, folders) || !ReadEntries(u, line_strings, strings, names)) continue;
      for (const auto& [name, folder] : names) {
        files.push_back(Joined(folder < folders.size() ? folders[folder].first : std::string_view(), name));
      }
    } else {
      std::vector<std::string_view> folders = {{}};  // 0: the compilation's folder, not given here
      for (std::string_view f = u.CString(); !f.empty() && !u.bad(); f = u.CString()) folders.push_back(f);
      files.emplace_back();  // numbered from 1
      for (std::string_view f = u.CString(); !f.empty() && !u.bad(); f = u.CString()) {
        const uint64_t folder = u.Uleb();
        u.Uleb();
        u.Uleb();
        files.push_back(Joined(folder < folders.size() ? folders[folder] : std::string_view(), f));
      }
    }
    if (u.bad()) continue;
    u.Seek(program);

    // The line program: rows of (address, file, line) in address order within
    // each sequence; the row before the first one past `address` covers it.
    uint64_t row_address = 0, prev_address = 0;
    uint64_t file = 1, prev_file = 0;
    // Lines are summed modulo 2^64 (a crafted program may add without end)
    // and read as signed where they are used.
    int64_t line = 1, prev_line = 0;
    const auto add_to_line = [&line](int64_t delta) {
      line = static_cast<int64_t>(static_cast<uint64_t>(line) + static_cast<uint64_t>(delta));
    };
    bool is_stmt = default_is_stmt, have_prev = false;
    const auto emit = [&](bool end_sequence) {
      if (have_prev && prev_address <= address && address < row_address && address - prev_address < best_distance &&
          prev_line > 0 && prev_file < files.size()) {
        best_distance = address - prev_address;
        best.file = files[prev_file];
        best.line = static_cast<uint32_t>(prev_line);
      }
      have_prev = !end_sequence;
      prev_address = row_address;
      prev_file = file;
      prev_line = line;
      if (end_sequence) {
        row_address = 0;
        file = 1;
        line = 1;
        is_stmt = default_is_stmt;
      }
    };
    while (!u.bad() && u.left() > 0) {
      const uint8_t op = u.U8();
      if (op >= opcode_base) {
        const int adjusted = op - opcode_base;
        row_address += static_cast<uint64_t>(adjusted / line_range) * min_length;
        add_to_line(line_base + adjusted % line_range);
        emit(false);
        continue;
      }
      switch (op) {
        case 0: {  // extended
          const uint64_t size = u.Uleb();
          if (size == 0 || size > u.left()) {
            u.Skip(u.left() + 1);
            break;
          }
          const size_t next = u.at() + static_cast<size_t>(size);
          const uint8_t sub = u.U8();
          if (sub == 1) emit(true);
          if (sub == 2) row_address = u.Fixed(static_cast<int>(size - 1 <= 8 ? size - 1 : 8));
          u.Seek(next);
          break;
        }
        case 1: emit(false); break;
        case 2: row_address += u.Uleb() * min_length; break;
        case 3: add_to_line(u.Sleb()); break;
        case 4: file = u.Uleb(); break;
        case 5: u.Uleb(); break;
        case 6: is_stmt = !is_stmt; break;
        case 7: break;
        case 8: row_address += static_cast<uint64_t>((255 - opcode_base) / line_range) * min_length; break;
        case 9: row_address += u.U16(); break;
        case 10:
        case 11: break;
        case 12: u.Uleb(); break;
        default:
          for (int i = 0; i < lengths[op]; ++i) u.Uleb();
          break;
      }
    }
  }
  return best;
}

namespace {

struct Image {
  std::string bytes;
  uint32_t image_base = 0;
  uint32_t image_size = 0;
  uint32_t time_stamp = 0;
  struct Section {
    std::string name;
    std::string_view data;
  };
  std::vector<Section> sections;

  std::string_view Find(std::string_view name) const {
    for (const Section& s : sections) {
      if (s.name == name) return s.data;
    }
    return {};
  }
};

bool ReadImage(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::string_view all(image.bytes);
  Bytes b(all);
  if (b.U16() != 0x5A4D) return false;  // "MZ"
  b.Seek(0x3C);
  const uint32_t pe = b.U32();
  b.Seek(pe);
  if (b.U32() != 0x00004550) return false;  // "PE\0\0"
  b.U16();                                   // machine
  const uint16_t section_count = b.U16();
  image.time_stamp = b.U32();
  const uint32_t symbols = b.U32();
  const uint32_t symbol_count = b.U32();
  const uint16_t optional_size = b.U16();
  b.U16();
  const size_t optional = b.at();
  if (b.U16() != 0x10B) return false;  // a 32-bit image
  b.Seek(optional + 28);
  image.image_base = b.U32();
  b.Seek(optional + 56);
  image.image_size = b.U32();
  b.Seek(optional + optional_size);
  const uint64_t string_table = static_cast<uint64_t>(symbols) + static_cast<uint64_t>(symbol_count) * 18;
  for (int i = 0; i < section_count && !b.bad(); ++i) {
    const size_t header = b.at();
    b.Skip(8);
    std::string name(all.substr(header, 8).data(), all.substr(header, 8).size());
    name = name.substr(0, name.find('\0'));
    const uint32_t virtual_size = b.U32();
    b.U32();  // virtual address
    const uint32_t raw_size = b.U32();
    const uint32_t raw_at = b.U32();
    b.Seek(header + 40);
    if (name.size() > 1 && name[0] == '/' && symbols) {  // a long name, in the string table
      uint64_t offset = 0;
      for (size_t k = 1; k < name.size() && name[k] >= '0' && name[k] <= '9'; ++k) offset = offset * 10 + (name[k] - '0');
      name = std::string(StringAt(all, string_table + offset));
    }
    const uint32_t size = virtual_size && virtual_size < raw_size ? virtual_size : raw_size;
    if (raw_at >= all.size()) continue;
    image.sections.push_back({name, all.substr(raw_at, size)});
  }
  return !b.bad();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ImageLookup LookUpAddress(const std::string& dll_path, uint32_t rva) {
  ImageLookup out;
  Image dll;
  if (!ReadImage(dll_path, dll)) return out;
  out.read = true;
  out.image_base = dll.image_base;
  out.image_size = dll.image_size;
  out.time_stamp = dll.time_stamp;
  const Image* lines = &dll;
  Image debug;
  if (dll.Find(".debug_line").empty()) {
    const std::string_view link = dll.Find(".gnu_debuglink");
    const std::string name(link.substr(0, link.find('\0')));
    if (name.empty()) return out;
    for (const std::string& candidate : {FolderOf(dll_path) + name, FolderOf(dll_path) + ".debug\\" + name}) {
      if (ReadImage(candidate, debug) && !debug.Find(".debug_line").empty()) {
        out.debug_file = candidate;
        lines = &debug;
        break;
      }
    }
    if (lines != &debug) return out;
  }
  out.has_lines = true;
  out.source = FindInLineTables(lines->Find(".debug_line"), lines->Find(".debug_line_str"), lines->Find(".debug_str"),
                                static_cast<uint64_t>(lines->image_base) + rva);
  return out;
}
