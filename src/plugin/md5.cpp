/*
 * Hashes a block of bytes through Windows CNG and spells the 16-byte digest as 32 lowercase hex
 * digits. Two scoped owners hold the provider and hash handles, so each return path releases them.
 * A CNG step that fails gives the empty text instead of a digest.
 */
#include "plugin/md5.h"

#include <windows.h>
#include <bcrypt.h>

namespace {

class AlgorithmHandle {
 public:
  explicit AlgorithmHandle(LPCWSTR algorithm) {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, 0))) handle_ = nullptr;
  }
  ~AlgorithmHandle() {
    if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmHandle(const AlgorithmHandle&) = delete;
  AlgorithmHandle& operator=(const AlgorithmHandle&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class HashHandle {
 public:
  // A null algorithm, left by a failed open, ends as a null hash, so the caller needs one check
  // for both steps.
  explicit HashHandle(BCRYPT_ALG_HANDLE algorithm) {
    // The provider allocates the hash object itself (no buffer given).
    if (!algorithm || !BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0))) {
      handle_ = nullptr;
    }
  }
  ~HashHandle() {
    if (handle_) BCryptDestroyHash(handle_);
  }
  HashHandle(const HashHandle&) = delete;
  HashHandle& operator=(const HashHandle&) = delete;
  BCRYPT_HASH_HANDLE get() const { return handle_; }

 private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

}  // namespace

GbkText Md5HexDigest(const void* data, size_t size) {
  AlgorithmHandle md5(BCRYPT_MD5_ALGORITHM);
  // Declared after `md5`, so it is destroyed first, while its provider is still open.
  HashHandle hash(md5.get());
  if (!hash.get()) return {};
  UCHAR digest[16] = {};
  // BCryptHashData only reads the input, whatever its pointer type says.
  auto input = static_cast<PUCHAR>(const_cast<void*>(data));
  // Empty input skips the call, so `data` may then be null; the digest is that of zero bytes.
  if (size > 0 && !BCRYPT_SUCCESS(BCryptHashData(hash.get(), input, static_cast<ULONG>(size), 0))) return {};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, sizeof digest, 0))) return {};
  static const char kDigits[] = "0123456789abcdef";
  GbkText text;
  for (UCHAR b : digest) {
    // High half first: 0x3A becomes "3a".
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}
