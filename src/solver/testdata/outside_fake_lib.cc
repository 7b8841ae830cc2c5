// A stand-in for outside routine libraries and for the outside fluid-property
// library's wrapper, built as a shared object for the tests of the calling
// schemes. Its results only echo what it was given in recognisable places.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
int g_calls = 0;
double g_last[200];
int g_lastCount = 0;
double g_lastCalc = 0;
char g_cwd[4096];
char g_files[256];
int g_m = 1;
}  // namespace

extern "C" {

// The wrapper entry: a setup call (m, 3.0, 1.0) with the file list, then
// calculation calls.
void REFP32(char* s, int32_t* clen, int32_t* mode, int32_t* nin, double* x, int32_t* nout,
            double* y) {
  ++g_calls;
  (void)clen;
  if (*nin == 3 && x[1] == 3.0 && x[2] == 1.0) {
    std::snprintf(g_files, sizeof g_files, "%s", s);
    if (std::strstr(s, "FLUIDS/|HMX.BNC|") == nullptr) {
      *mode = 1;
      std::snprintf(s, 256, "bad file list");
      return;
    }
    if (std::strstr(s, "BROKEN.FLD") != nullptr) {
      *mode = 101;
      std::snprintf(s, 256, "[SETUP error 101] BROKEN is not a valid fluid");
      return;
    }
    g_m = static_cast<int>(x[0]);
    *mode = 0;
    return;
  }
  g_lastCount = *nin;
  for (int i = 0; i < *nin && i < 200; ++i) g_last[i] = x[i];
  g_lastCalc = x[0];
  for (int i = 0; i < *nout && i < 200; ++i) y[i] = 1000 + i;
  if (x[0] == 19.01) {  // molar mass of the composition x[1..m]
    double M = 0;
    for (int i = 0; i < g_m; ++i) M += x[1 + i] * (20 + 10 * i);
    y[g_m] = M;
    *mode = 0;
    return;
  }
  if (x[1] < 0) {
    *mode = 12;
    std::snprintf(s, 256, "[TPFLSH error 12] temperature is negative");
    return;
  }
  y[0] = x[1];
  y[1] = x[2];
  const int K = g_m + 15;
  for (int i = 0; i < g_m; ++i) {
    y[K + 15 + i] = i == 0 ? 1.0 : 0.0;      // liquid: all of the first component
    y[2 * K + 15 + i] = i == 0 ? 0.0 : 1.0;  // vapour: the others
  }
  y[10] = x[0] == 16.01 ? x[2] : -998;  // two-phase only for (T, Q)
  *mode = 0;
}

int FakeCalls() { return g_calls; }
int FakeLastCount() { return g_lastCount; }
double FakeLastInput(int i) { return g_last[i]; }
const char* FakeFiles() { return g_files; }

// An array-scheme procedure: sum, product and count of the inputs.
void ADD3(char* s, int32_t* len, int32_t* code, int32_t* nin, double* in, int32_t* nout,
          double* out) {
  (void)len;
  ++g_calls;
  if (*nin > 0 && in[0] == 13) {
    *code = 7;
    return;
  }
  if (*nin > 0 && in[0] == 14) {
    *code = 3;
    std::snprintf(s, 256, "Fourteen is not allowed");
    return;
  }
  if (*nin > 0 && in[0] == 15) throw std::runtime_error("fifteen");
  double sum = 0, prod = 1;
  for (int i = 0; i < *nin; ++i) sum += in[i], prod *= in[i];
  if (*nout >= 1) out[0] = sum;
  if (*nout >= 2) out[1] = prod;
  if (*nout >= 3) out[2] = *nin;
  g_lastCount = *nin;
  for (int i = 0; i < *nin && i < 200; ++i) g_last[i] = in[i];
  *nout = 100000;  // a count beyond any buffer must not be trusted
}

struct Node {
  double value;
  Node* next;
};

// A list-scheme procedure: sum and count of the inputs; notes the current
// folder it runs in.
void LSUM(char* s, int32_t* mode, Node* in, Node* out) {
  ++g_calls;
  if (getcwd(g_cwd, sizeof g_cwd) == nullptr) g_cwd[0] = 0;
  double sum = 0;
  int n = 0;
  for (Node* p = in; p; p = p->next) sum += p->value, ++n;
  if (*mode != 1) sum = -1e9;
  if (sum == 15) throw std::runtime_error("fifteen");
  if (sum < 0) {
    std::snprintf(s, 256, "LSUM needs a positive sum");
    return;
  }
  if (out) out->value = sum;
  if (out && out->next) out->next->value = n;
}

const char* FakeCwd() { return g_cwd; }

}  // extern "C"
