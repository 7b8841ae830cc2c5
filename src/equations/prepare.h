// Preparation of an equation's text for the postfix conversion: string
// constants masked, syntax patterns rejected, doubled signs folded, the sides
// wrapped in parentheses around the one "=" with the end mark appended, unary
// minus signs given their own character, and the special forms rewritten.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zor {

// Set while a statement generated for a CALL assigns a call result to a
// string output.
extern bool StringOutputTarget;

// Upper-case names of imaginary parts (T_I) that the statement being compiled
// reads as operands of their own, 0 + bi, without the real part beside them:
// the imaginary-part equation of a call that gives a real value holds them.
// Set for one statement by ImaginaryPartsKeptScope.
extern std::vector<std::string> ImaginaryPartsKept;
class ImaginaryPartsKeptScope {
 public:
  explicit ImaginaryPartsKeptScope(std::vector<std::string> names) : held_(std::move(ImaginaryPartsKept)) {
    ImaginaryPartsKept = std::move(names);
  }
  ~ImaginaryPartsKeptScope() { ImaginaryPartsKept = std::move(held_); }
  ImaginaryPartsKeptScope(const ImaginaryPartsKeptScope&) = delete;
  ImaginaryPartsKeptScope& operator=(const ImaginaryPartsKeptScope&) = delete;

 private:
  std::vector<std::string> held_;
};

// Brings text into the canonical working form, or sets the error state.
void PreprocessEquation(std::string& text);

// Steps, exposed for tests and the call compilers.
void MaskStringConstants(std::string& text);
void RestoreStringConstants(std::string& text);
void ExpandHideShow(std::string& text);
void RewritePolarForm(std::string& text);
void RewriteComplexParts(char letter, std::string& text);
void AttachUnitsToGroups(std::string& text);

}  // namespace zor
