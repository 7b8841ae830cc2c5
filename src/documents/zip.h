// The compressed document form: a standard ZIP archive (deflate) whose first
// member is the binary document. Written and read in memory: a member name is
// only ever checked and reported, never used as a path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

// A one-member archive holding data under memberName (deflated, level 3).
std::vector<uint8_t> MakeZipArchive(const std::string& memberName, const std::vector<uint8_t>& data);

// The first member of an archive. Refused (false, with a reason): a damaged or
// truncated archive, a member name that is absolute, climbs with "..", holds
// a backslash, a drive letter or control characters, an encrypted member, a
// method other than store and deflate, a size above maxSize, a size or CRC
// that does not match what was unpacked.
bool ReadFirstZipMember(const uint8_t* p, size_t n, std::string& memberName, std::vector<uint8_t>& data,
                        std::string& reason, size_t maxSize = size_t{1} << 30);

// The first member's name as the local header at offset 30 holds it, upper
// case, cut after ".ZOR", folder part dropped; "" when there is none.
std::string GetZippedDocumentName(const uint8_t* p, size_t n);

// Whether bytes start with a ZIP local file header.
bool LooksLikeZip(const uint8_t* p, size_t n);

}  // namespace zor
