// An example user library: one function, two procedures and the name lists
// of a routine DLL, written against app/userlib/zor_routines.h. The tests
// build it as a shared object and copy it into a user library under the
// names MYF.DLF, MYP.DLP, MYA.FDL and ROUTINES.DLL.
//
//   y = MYF(2)                      y = 2^2 + 1 = 5
//   CALL MYP(2, 3 : s, p)           s = 5, p = 6
//   CALL MYA(2, 3 : s, p)           the same through the array scheme
//   y = F1(2) + F2(2)               2*2 + 3*2 (routines named by DLFNames)
//   CALL P1(4 : h)                  h = 2
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/userlib/zor_routines.h"

namespace {
double First(const ZorValueNode* in) { return in != nullptr ? in->value : 0.0; }
void Example(char* text, const char* call) { std::snprintf(text, ZOR_TEXT_SIZE, "%s", call); }
}  // namespace

extern "C" {

double MYF(char* text, int32_t* mode, ZorValueNode* inputs) {
  if (*mode == -1) {
    Example(text, "y = MYF(x)");
    return 0;
  }
  const double x = First(inputs);
  if (x < 0) {
    Example(text, "MYF needs a value of 0 or more.");
    return 0;
  }
  return x * x + 1;
}

void MYP(char* text, int32_t* mode, ZorValueNode* inputs, ZorValueNode* outputs) {
  if (*mode == -1) {
    Example(text, "CALL MYP(a, b : sum, product)");
    return;
  }
  double sum = 0, product = 1;
  for (const ZorValueNode* n = inputs; n != nullptr; n = n->next) {
    sum += n->value;
    product *= n->value;
  }
  if (outputs != nullptr) {
    outputs->value = sum;
    if (outputs->next != nullptr) outputs->next->value = product;
  }
}

void MYA(char* text, int32_t* textLength, int32_t* error, int32_t* nInputs, double* inputs,
         int32_t* nOutputs, double* outputs) {
  (void)textLength;
  if (*error == -1) {
    Example(text, "CALL MYA(a, b : sum, product)");
    return;
  }
  if (*nOutputs != 2) {
    *error = 2;  // reported as "Error 2 in external routine MYA."
    return;
  }
  double sum = 0, product = 1;
  for (int i = 0; i < *nInputs; ++i) {
    sum += inputs[i];
    product *= inputs[i];
  }
  outputs[0] = sum;
  outputs[1] = product;
}

double F1(char*, int32_t*, ZorValueNode* inputs) { return 2 * First(inputs); }
double F2(char*, int32_t*, ZorValueNode* inputs) { return 3 * First(inputs); }

void P1(char*, int32_t*, ZorValueNode* inputs, ZorValueNode* outputs) {
  if (outputs != nullptr) outputs->value = First(inputs) / 2;
}

// A routine that fails by throwing: the program reports the error and goes on.
double THROWS(char*, int32_t*, ZorValueNode*) { throw std::runtime_error("failed"); }

void DLFNames(char* names) {
#ifdef ZOR_EXAMPLE_BLANK_IN_LIST
  std::snprintf(names, ZOR_NAME_LIST_SIZE, "F1, F2,THROWS");
#else
  std::snprintf(names, ZOR_NAME_LIST_SIZE, "F1,F2,THROWS");
#endif
}

void DLPNames(char* names) { std::snprintf(names, ZOR_NAME_LIST_SIZE, "P1"); }

}  // extern "C"
