// Placeholder bodies while the table is being built: every query finds nothing.
#include "table/hash_table.h"

uint32_t ValueTagOfKind(int32_t) { return value_tag::kInt32; }

HashTable::HashTable() { SetUp(); }
HashTable::~HashTable() { Release(); }
HashTable HashTable::ShallowCopy() const { return *this; }
bool HashTable::Init(int32_t, int32_t, int32_t, float, uint32_t, uint32_t, uint32_t) { return false; }
void HashTable::Release() {}
void HashTable::Resize(uint32_t) {}
uint32_t HashTable::HashText(const char*, uint32_t*) const { return 0; }
uint32_t HashTable::HashBytes(const void*, uint32_t) const { return 0; }
bool HashTable::BytesEqual(const void*, const void*, uint32_t) { return false; }
uint32_t HashTable::TextLength(const char*) { return 0; }
uint32_t HashTable::HashLong(bool, int64_t) { return 0; }
uint32_t HashTable::Log2(uint32_t) { return 0; }
void HashTable::ReleaseObjectValues() {}
void HashTable::CreatePool() {}
void* HashTable::PoolAlloc(uint32_t) { return nullptr; }
void HashTable::PoolFree(void*, uint32_t) {}
int HashTable::Set(const TableKey&, const TableValue&, bool) { return 0; }
int HashTable::SetWithLengths(const TableKey&, std::optional<uint32_t>, const TableValue&, std::optional<uint32_t>,
                              bool) {
  return 0;
}
int HashTable::Put(const TableKey&, const TableValue&, bool) { return 0; }
TaggedValue HashTable::Get(const TableKey&, bool& found) const {
  found = false;
  return TaggedValue(value_tag_, 0);
}
bool HashTable::GetInto(const TableKey&, TaggedValue&) const { return false; }
int32_t HashTable::FindKeysByValue(const TableValue&, TableList&) const { return 0; }
int HashTable::SetAt(const TableKey&, const TableValue&, int32_t, bool) { return 0; }
int32_t HashTable::PositionOf(const TableKey&) const { return 0; }
bool HashTable::EntryAt(int32_t, TaggedValue*, TaggedValue*) const { return false; }
bool HashTable::Accumulate(const TableKey&, const TableValue&, int32_t, TaggedValue*) { return false; }
bool HashTable::Contains(const TableKey&) const { return false; }
bool HashTable::ContainsBytes(const void*, uint32_t) const { return false; }
bool HashTable::ContainsValue(const TableValue&) const { return false; }
bool HashTable::Remove(const TableKey&) { return false; }
uint32_t HashTable::BucketCount() const { return bucket_count_; }
int32_t HashTable::Count() const { return count_; }
int32_t HashTable::KeyType() const { return key_kind_; }
int32_t HashTable::ValueType() const { return value_kind_; }
int32_t HashTable::Keys(TableList&) const { return 0; }
int32_t HashTable::Values(TableList&) const { return 0; }
void HashTable::Rewind() {}
bool HashTable::Next(TaggedValue&, TaggedValue&) { return false; }
bool HashTable::NextKey(TaggedValue&) { return false; }
bool HashTable::NextValue(TaggedValue&) { return false; }
bool HashTable::GetObject(const TableKey&, TableObject&) const { return false; }
void HashTable::SetObjectHandler(ObjectHandler* handler) { object_handler_ = handler; }
int32_t HashTable::FindKeyInText(const GbkText&, GbkText*) const { return -1; }
int32_t HashTable::FindKeyInTextFrom(const GbkText&, GbkText*, std::optional<int32_t>, uint32_t*) const {
  return -1;
}
std::optional<ByteBuffer> HashTable::Serialize() const { return std::nullopt; }
bool HashTable::Load(const ByteBuffer& buffer) { return Load(buffer.data(), buffer.size()); }
bool HashTable::Load(const uint8_t*, size_t) { return false; }
void HashTable::Detach() {}
void* HashTable::Allocate(uint32_t) { return nullptr; }
void HashTable::Free(void*, uint32_t) {}
void HashTable::SetUp() { value_tag_ = value_tag::kInt32; }
