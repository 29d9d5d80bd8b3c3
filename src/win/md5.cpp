#include "win/md5.h"

#include <windows.h>
#include <bcrypt.h>

#include "base/hex_digits.h"
#include "win/unique_handle.h"

GbkText Md5HexDigest(const void* data, size_t size) {
  // A failed open or create hands out nothing to close, whatever it left in the
  // out-parameter.
  UniqueAlgorithm md5;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(md5.ReceiveAddress(), BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
    (void)md5.Release();
    return {};
  }
  UniqueHash hash;
  // The provider allocates the hash object itself (no buffer given).
  if (!BCRYPT_SUCCESS(BCryptCreateHash(md5.Get(), hash.ReceiveAddress(), nullptr, 0, nullptr, 0, 0))) {
    (void)hash.Release();
    return {};
  }
  UCHAR digest[16] = {};
  // BCryptHashData only reads the input, whatever its pointer type says.
  auto input = static_cast<PUCHAR>(const_cast<void*>(data));
  if (size > 0 && !BCRYPT_SUCCESS(BCryptHashData(hash.Get(), input, static_cast<ULONG>(size), 0))) return {};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.Get(), digest, sizeof digest, 0))) return {};
  GbkText text;
  for (UCHAR b : digest) {
    text.push_back(LowerHexDigit(b >> 4));
    text.push_back(LowerHexDigit(b));
  }
  return text;
}
