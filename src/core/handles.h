// Growing arrays and records of the data model, and the table of string
// constants.
//
// A handle is an owning container: a std::vector for arrays, a std::unique_ptr
// for single records. AllocHandle sizes one and turns exhausted memory (or an
// impossible size, as a damaged file may ask for) into message 75 instead of a
// crash; FreeHandle releases it and leaves it empty. No code holds raw pointers
// into a handle across a call that may grow it.
//
// String constants of equations, tables and documents are interned once and
// referred to by their index (from 1; entry 1 is "??"), so that compiled token
// code and table cells carry numbers rather than text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace zor {

struct EquationRec;
struct VariableRec;

// Handle types of the shared records.
using DataHndl = std::vector<double>;          // arrays of values
using ExtendedArrayHndl = std::vector<double>;
using BigIntHandle = std::vector<int32_t>;
using BigBooleanHandle = std::vector<uint8_t>;  // one byte per flag (0/1)
using HashArrayHndl = std::vector<int32_t>;
using VariableHndl = std::vector<VariableRec>;
using EquationRecHndl = std::unique_ptr<EquationRec>;
using ByteBlock = std::vector<std::byte>;

// Largest size in bytes that AllocHandle accepts; anything beyond is treated
// as exhausted memory (a request this large only comes from damaged input).
inline constexpr std::size_t kMaxHandleBytes = std::size_t{1} << 31;

namespace detail {
void NoteOutOfMemory();  // ErrorState = kMsgNoMemory
}

// Sizes h to count value-initialised elements (any previous contents are
// dropped). Exhausted memory: ErrorState = kMsgNoMemory, h left empty, false.
template <class T>
bool AllocHandle(std::vector<T>& h, std::size_t count) {
  h.clear();
  h.shrink_to_fit();
  if (count > kMaxHandleBytes / (sizeof(T) ? sizeof(T) : 1)) {
    detail::NoteOutOfMemory();
    return false;
  }
  try {
    h.resize(count);
  } catch (const std::bad_alloc&) {
    h = std::vector<T>();
    detail::NoteOutOfMemory();
    return false;
  } catch (const std::length_error&) {
    h = std::vector<T>();
    detail::NoteOutOfMemory();
    return false;
  }
  return true;
}

// Grows or shrinks h to count elements keeping the leading contents; the
// same failure rule as AllocHandle (h unchanged on failure).
template <class T>
bool ResizeHandle(std::vector<T>& h, std::size_t count) {
  if (count > kMaxHandleBytes / (sizeof(T) ? sizeof(T) : 1)) {
    detail::NoteOutOfMemory();
    return false;
  }
  try {
    h.resize(count);
  } catch (const std::bad_alloc&) {
    detail::NoteOutOfMemory();
    return false;
  } catch (const std::length_error&) {
    detail::NoteOutOfMemory();
    return false;
  }
  return true;
}

// A new record; null with ErrorState = kMsgNoMemory when memory is exhausted.
template <class T>
std::unique_ptr<T> AllocRecord() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc&) {
    detail::NoteOutOfMemory();
    return nullptr;
  }
}

// A plain block of bytes; empty with ErrorState = kMsgNoMemory when memory is exhausted
// (a request of 0 bytes gives an empty block and no error).
ByteBlock AllocBlock(std::size_t bytes);

// Releases the storage; the handle is empty ("none") afterwards.
template <class T>
void FreeHandle(std::vector<T>& h) {
  std::vector<T>().swap(h);
}
template <class T>
void FreeHandle(std::unique_ptr<T>& h) {
  h.reset();
}

// Frees a singly linked list whose records own their successor through a
// member `std::unique_ptr<T> Next`, one record at a time (a long chain freed
// by the destructors alone would recurse once per record). The head is null
// afterwards; an empty head does nothing.
template <class T>
void FreeLinkedList(std::unique_ptr<T>& head) {
  while (head) {
    std::unique_ptr<T> next = std::move(head->Next);
    head = std::move(next);
  }
}

// ---- String constants ----

inline constexpr int kMaxStringConstants = 32766;
inline constexpr int kStringTableSlots = 65532;

// Index of s (1-based), adding it when it is new. One pair of enclosing single
// quotes is dropped first. An entry is shared only by a string of exactly its
// letters: 'abc' and 'ABC' are two entries, each kept as written. When the table
// is full (32766 entries, "??" included) a new string is not stored:
// ErrorState = kMsgTooManyStrings with %%1 = "32766" and the result is 0 (whose text is "??").
int InternString(std::string_view s);
// The same as InternString (kept for the units texts that need their letters:
// [H] is henry and [h] hour). Comparisons that ignore case compare the texts
// (UpperCaseLetters of both), never the indexes.
int InternStringExact(std::string_view s);
// Entry n, or "??" when n is below 1 or beyond the last entry. The reference
// stays valid for the whole run (until ResetStringTable).
const std::string& StringByIndex(int n);
// Slot (1..65532) of the hash that holds s (any case), or the empty slot where
// it belongs.
int StringTableSlot(std::string_view s);
// Start value of the slot for s before probing (1..65532); exposed for tests.
int StringTableHomeSlot(std::string_view s);
// Number of entries, "??" included.
int StringTableCount();
// Empties the table and puts "??" back as entry 1 (start-up and tests; the
// table is otherwise never cleared during a run).
void ResetStringTable();

}  // namespace zor
