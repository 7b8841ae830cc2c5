// The genetic optimiser: a population of points of the unit cube, coded as
// decimal-digit chromosomes, evolves by rank roulette selection, one- or
// two-point crossover and uniform or creep mutation at a rate that follows
// the spread of the population. Fitness is maximised.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "analyses/minmax/minmax_run.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/random.h"

namespace zor {

namespace {

// Search refuses a larger population or more digits per parameter before it evaluates anything;
// the caps themselves, 256 and 6, are accepted.
constexpr int kMaxIndividuals = 256;
constexpr int kMaxDigits = 6;

// Rounding to the nearest integer, halves to even.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
double U() { return NextRandom(); }

// One object serves one run. The constructor turns the control entries into settings; Search seeds
// and ranks the population, then breeds pairs through Select, Encode, Cross, Mutate and Decode.
// With irep_ equal to 1 the children gather apart and replace the population together, after which
// Rank sorts it anew; otherwise Insert takes each child at once and repairs the order itself.
// Select, AdjustRate and the final choice read ifit_ or jfit_, so both must agree with fitns_
// whenever one of these runs.
class Genetic {
 public:
  Genetic(MinMaxRun& run, const std::array<double, 12>& ctrl) : run_(run), n_(run.n()) {
    // Entries are counted from 1 and a negative one means the default, so zero is a setting of its
    // own: entry 11 at 0 turns ielite_ off, while -1 gives 1.
    auto entry = [&](int i, double def) { return ctrl[static_cast<size_t>(i - 1)] < 0 ? def : ctrl[static_cast<size_t>(i - 1)]; };
    np_ = Round(entry(1, 100));
    ngen_ = Round(entry(2, 500));
    nd_ = Round(entry(3, 6));
    pcross_ = entry(4, 0.85);
    imut_ = Round(entry(5, 2));
    pmut_ = entry(6, 0.005);
    pmutmn_ = entry(7, 0.0005);
    pmutmx_ = entry(8, 0.25);
    fdif_ = entry(9, 1);
    irep_ = Round(entry(10, 1));
    ielite_ = Round(entry(11, 1));
  }
  int Search(std::vector<double>& x, double& f);

 private:
  using Point = std::vector<double>;
  void Rank();
  int Select();
  void Encode(const Point& p, std::vector<int>& ch) const;
  void Decode(const std::vector<int>& ch, Point& p) const;
  void Cross(std::vector<int>& a, std::vector<int>& b) const;
  void Mutate(std::vector<int>& ch) const;
  void Insert(const Point& child);
  void AdjustRate();
  // After a cancel the generation in progress solves nothing more: its
  // points count as the least fit, and the search ends with it.
  double Fitness(const Point& p) { return run_.stopRequested ? -PenaltyCeiling() : EvaluateScaledObjective(run_, p); }

  MinMaxRun& run_;
  int n_;
  // imut_ of 4 or more mixes creep with uniform mutation; 2 and 5 steer the rate by fitness, 3 and
  // 6 by distance, 1 and 4 leave it fixed. irep_ is 1 for whole generations and 3 for replacing
  // the least fit; other values replace at random.
  int np_, ngen_, nd_, imut_, irep_, ielite_;
  double pcross_, pmut_, pmutmn_, pmutmx_, fdif_;
  // 1-based: individual i has oldph_[i], fitns_[i] and rank jfit_[i];
  // ifit_[r] is the individual at position r in ascending fitness.
  std::vector<Point> oldph_;
  std::vector<double> fitns_;
  std::vector<int> ifit_, jfit_;
};

// The two indexes run in opposite directions: the fittest stands at position np_ of ifit_ but has
// rank 1 in jfit_. Equal fitness keeps the order of the individuals' numbers.
void Genetic::Rank() {
  std::iota(ifit_.begin() + 1, ifit_.end(), 1);
  std::stable_sort(ifit_.begin() + 1, ifit_.end(), [&](int a, int b) { return fitns_[static_cast<size_t>(a)] < fitns_[static_cast<size_t>(b)]; });
  for (int r = 1; r <= np_; ++r) jfit_[static_cast<size_t>(ifit_[static_cast<size_t>(r)])] = np_ - r + 1;
}

int Genetic::Select() {
  // The weights below add up to np_ * (np_ + 1) whatever fdif_ is, because the rank terms cancel,
  // so the dice needs no first pass for the total. With np_ = 4 and fdif_ = 1 the ranks 1 to 4
  // weigh 8, 6, 4 and 2, together 20; fdif_ = 0 gives each the same chance.
  const double dice = U() * np_ * (np_ + 1.0);
  double sum = 0;
  for (int i = 1; i <= np_; ++i) {
    sum += (np_ + 1.0) + fdif_ * (np_ + 1.0 - 2.0 * jfit_[static_cast<size_t>(i)]);
    if (sum >= dice) return i;
  }
  // Reached when rounding leaves the sum just short of a dice near the total.
  return np_;
}

// Each parameter takes nd_ digits, the most significant first: with six digits 0.25 becomes 250000
// and is stored as 2 5 0 0 0 0. Decode relies on the same layout.
void Genetic::Encode(const Point& p, std::vector<int>& ch) const {
  ch.assign(static_cast<size_t>(n_ * nd_), 0);
  for (int k = 0; k < n_; ++k) {
    long long q = std::llround(std::nearbyint(p[static_cast<size_t>(k)] * std::pow(10.0, nd_)));
    if (q < 0) q = 0;
    for (int j = nd_; j >= 1; --j) {
      ch[static_cast<size_t>(k * nd_ + j - 1)] = static_cast<int>(q % 10);
      q /= 10;
    }
  }
}

// With digits from 0 to 9 the result stays below 1: six nines give 0.999999.
void Genetic::Decode(const std::vector<int>& ch, Point& p) const {
  p.assign(static_cast<size_t>(n_), 0.0);
  for (int k = 0; k < n_; ++k) {
    long long q = 0;
    for (int j = 1; j <= nd_; ++j) q = q * 10 + ch[static_cast<size_t>(k * nd_ + j - 1)];
    p[static_cast<size_t>(k)] = static_cast<double>(q) * std::pow(10.0, -nd_);
  }
}

void Genetic::Cross(std::vector<int>& a, std::vector<int>& b) const {
  if (!(U() < pcross_)) return;
  const int len = n_ * nd_;
  // The rounded draw can be len itself, which makes the position len + 1; the loop's second test
  // keeps such a position out of the arrays. One-point crossover swaps from first to the end: with
  // six digits and a draw of 2.4, digits 3 to 6 change places.
  int first = Round(U() * len) + 1;
  int last = len;
  if (!(U() < 0.5)) {
    last = Round(U() * len) + 1;
    // The two cut points are drawn independently, so they may come in either order.
    if (first > last) std::swap(first, last);
  }
  for (int i = first; i <= last && i <= len; ++i) std::swap(a[static_cast<size_t>(i - 1)], b[static_cast<size_t>(i - 1)]);
}

void Genetic::Mutate(std::vector<int>& ch) const {
  auto digit = [&](int pos) -> int& { return ch[static_cast<size_t>(pos - 1)]; };
  // In the modes with creep, half of the calls step digits by one here and return; the other half
  // fall through to the uniform mutation below.
  if (imut_ >= 4 && U() <= 0.5) {
    for (int k = 1; k <= n_; ++k) {
      const int ist = (k - 1) * nd_ + 1;
      for (int j = 1; j <= nd_; ++j) {
        if (!(U() < pmut_)) continue;
        // Rounding a draw between -1 and 1 gives -1 or 1 about a quarter of the time each, and 0,
        // which changes nothing, about half of the time.
        const int inc = Round(2 * U() - 1);
        const int loc = ist + j - 1;
        digit(loc) += inc;
        if (inc < 0 && digit(loc) < 0) {
          if (j == 1) {
            digit(loc) = 0;
          } else {
            // Borrows run towards the leading digit so that the parameter moves by one unit of the
            // chosen place: 2 0 0 less one at the last digit becomes 1 9 9. If the leading digit
            // itself goes negative, as from 0 0 0, the digits up to loc return to zero.
            int i = loc;
            while (i > ist && digit(i) < 0) {
              digit(i) = 9;
              digit(i - 1) -= 1;
              --i;
            }
            if (digit(ist) < 0)
              for (int q = ist; q <= loc; ++q) digit(q) = 0;
          }
        } else if (inc > 0 && digit(loc) > 9) {
          if (j == 1) {
            digit(loc) = 9;
          } else {
            // The carry mirrors the borrow: 1 9 9 plus one becomes 2 0 0, and 9 9 9 stays 9 9 9.
            // The walk stops at ist, so a neighbouring parameter's digits are not touched.
            int i = loc;
            while (i > ist && digit(i) > 9) {
              digit(i) = 0;
              digit(i - 1) += 1;
              --i;
            }
            if (digit(ist) > 9)
              for (int q = ist; q <= loc; ++q) digit(q) = 9;
          }
        }
      }
    }
    return;
  }
  // A replaced digit may draw its old value again. The cap at 9 covers a draw of exactly 1.
  for (int& d : ch)
    if (U() < pmut_) d = std::min(9, static_cast<int>(U() * 10));
}

// The child is evaluated first, then j becomes the highest position whose fitness it strictly
// beats, so j is also the number of individuals below it. One that beats nobody is dropped, though
// its evaluation has been spent.
void Genetic::Insert(const Point& child) {
  const double fit = Fitness(child);
  int j = np_;
  while (j >= 1 && !(fit > fitns_[static_cast<size_t>(ifit_[static_cast<size_t>(j)])])) --j;
  if (j < 1) return;
  // Just the neighbour above is compared: a twin with the same fitness directly over the child's
  // place keeps the child out.
  if (j < np_ && child == oldph_[static_cast<size_t>(ifit_[static_cast<size_t>(j + 1)])]) return;
  int r;
  // With ielite_ on, position np_ is spared unless the child beats it too, in which case the child
  // becomes the new fittest.
  if (irep_ == 3) r = 1;
  else if (ielite_ == 0 || j == np_) r = std::min(np_, static_cast<int>(U() * np_) + 1);
  else r = std::min(np_ - 1, static_cast<int>(U() * (np_ - 1)) + 1);
  const int v = ifit_[static_cast<size_t>(r)];
  oldph_[static_cast<size_t>(v)] = child;
  fitns_[static_cast<size_t>(v)] = fit;
  // The child takes over number v, and the positions between the old place and the new one shift
  // by one. With j = 3 and r = 1, positions 2 and 3 move down and v lands at 3; with r = 5,
  // position 4 moves up and v lands at 4.
  if (r <= j) {
    for (int q = r; q < j; ++q) ifit_[static_cast<size_t>(q)] = ifit_[static_cast<size_t>(q + 1)];
    ifit_[static_cast<size_t>(j)] = v;
  } else {
    for (int q = r; q > j + 1; --q) ifit_[static_cast<size_t>(q)] = ifit_[static_cast<size_t>(q - 1)];
    ifit_[static_cast<size_t>(j + 1)] = v;
  }
  for (int q = 1; q <= np_; ++q) jfit_[static_cast<size_t>(ifit_[static_cast<size_t>(q)])] = np_ - q + 1;
}

// A population whose best and median lie close together gets a higher rate, to spread it again; a
// wide one gets a lower rate. Between the thresholds 0.05 and 0.25 the rate stays. Fitnesses 10
// and 9.5 give 0.5 / 19.5, about 0.026, so a rate of 0.005 rises to 0.0075.
void Genetic::AdjustRate() {
  const Point& best = oldph_[static_cast<size_t>(ifit_[static_cast<size_t>(np_)])];
  const Point& median = oldph_[static_cast<size_t>(ifit_[static_cast<size_t>(std::max(1, np_ / 2))])];
  double rdif = 0;
  if (imut_ == 2 || imut_ == 5) {
    const double fb = fitns_[static_cast<size_t>(ifit_[static_cast<size_t>(np_)])];
    const double fm = fitns_[static_cast<size_t>(ifit_[static_cast<size_t>(std::max(1, np_ / 2))])];
    // A zero sum counts as no spread, which avoids the division.
    rdif = fb + fm == 0 ? 0 : std::fabs(fb - fm) / (fb + fm);
  } else {
    double s = 0;
    for (int k = 0; k < n_; ++k) s += (best[static_cast<size_t>(k)] - median[static_cast<size_t>(k)]) * (best[static_cast<size_t>(k)] - median[static_cast<size_t>(k)]);
    rdif = std::sqrt(s) / n_;
  }
  if (rdif <= 0.05) pmut_ = std::min(pmut_ * 1.5, pmutmx_);
  else if (rdif >= 0.25) pmut_ = std::max(pmut_ / 1.5, pmutmn_);
}

int Genetic::Search(std::vector<double>& x, double& f) {
  // A population of one can never give two different parents.
  if (n_ > kMaxFreeVariables || np_ > kMaxIndividuals || nd_ > kMaxDigits || np_ < 2 || nd_ < 1 || n_ < 1) {
    StoredMessageText = " Number of parameters, population, or genes too large";
    SetError(kMsgStoredText);
    return -1;
  }
  // Every generation evaluates each child (and, keeping the fittest, the
  // first child once more); the search stops before a generation that
  // would pass the call limit, and a limit that leaves no room for the first
  // population and one generation is refused before anything is evaluated.
  const int32_t perGeneration = np_ + (irep_ == 1 && ielite_ == 1 ? 1 : 0);
  // With the defaults a generation costs 101 calls, so the smallest accepted limit is 100 + 101 =
  // 201.
  const int64_t least = static_cast<int64_t>(np_) + perGeneration;
  if (run_.callLimit < least) {
    StoredMessageText = "The genetic search needs at least " + std::to_string(least) +
                        " function calls, for its first population of " + std::to_string(np_) +
                        " individuals and one generation: the limit is " + std::to_string(run_.callLimit) + ".";
    SetError(kMsgStoredText);
    return -1;
  }
  const size_t N = static_cast<size_t>(n_);
  oldph_.assign(static_cast<size_t>(np_) + 1, Point(N, 0.0));
  // Slot 0 is unused in these arrays. The starting fitness lets an individual that is not
  // evaluated rank with the least fit.
  fitns_.assign(static_cast<size_t>(np_) + 1, -PenaltyCeiling());
  ifit_.assign(static_cast<size_t>(np_) + 1, 0);
  jfit_.assign(static_cast<size_t>(np_) + 1, 0);
  run_.generationNo = 0;

  // The first population: the start point, the two corners, points with one
  // parameter at its upper and one at its lower bound, then random points.
  std::vector<Point> seeds;
  seeds.push_back(x);
  seeds.emplace_back(N, 0.0);
  seeds.emplace_back(N, 1.0);
  // Each ordered pair of different parameters gives one point, so three parameters add six; the
  // size tests stop early when the population is full.
  for (int l = 0; l < n_ && static_cast<int>(seeds.size()) < np_; ++l)
    for (int m = 0; m < n_ && static_cast<int>(seeds.size()) < np_; ++m) {
      if (l == m) continue;
      Point p = x;
      p[static_cast<size_t>(l)] = 1;
      p[static_cast<size_t>(m)] = 0;
      seeds.push_back(p);
    }
  for (int i = 1; i <= np_; ++i) {
    Point p(N);
    if (i <= static_cast<int>(seeds.size())) p = seeds[static_cast<size_t>(i - 1)];
    else
      for (double& v : p) v = U();
    oldph_[static_cast<size_t>(i)] = p;
    // After an error the rest of the population stays unevaluated (least fit).
    if (ErrorState <= 0) fitns_[static_cast<size_t>(i)] = Fitness(p);
  }
  Rank();

  // In generation mode the children wait here, so that all pairs are chosen from the same parents.
  std::vector<Point> newph(static_cast<size_t>(np_) + 1, Point(N, 0.0));
  std::vector<int> ch1, ch2;
  Point c1, c2;
  int done = 0;
  for (int g = 1; g <= ngen_ && !run_.stopRequested; ++g) {
    if (static_cast<int64_t>(run_.rec.CallCount) + perGeneration > run_.callLimit) {
      run_.unmet = "The genetic search reached the limit of " + std::to_string(run_.callLimit) +
                   " function calls after " + std::to_string(done) + " of its " + std::to_string(ngen_) +
                   (ngen_ == 1 ? " generation" : " generations") +
                   ": the values are those of the fittest point found.";
      break;
    }
    run_.generationNo = g;
    if (run_.tableRun < 1) Progress().ShowProgress(run_.caption, static_cast<double>(g) / ngen_);
    for (int p = 1; p <= np_ / 2; ++p) {
      const int a = Select();
      int b = Select();
      // After 1000 repeated draws the next number is taken, wrapping from np_ to 1. It differs
      // from a because np_ is at least 2, so the loop ends.
      for (int tries = 0; b == a; ++tries) b = tries < 1000 ? Select() : a % np_ + 1;
      Encode(oldph_[static_cast<size_t>(a)], ch1);
      Encode(oldph_[static_cast<size_t>(b)], ch2);
      Cross(ch1, ch2);
      Mutate(ch1);
      Mutate(ch2);
      Decode(ch1, c1);
      Decode(ch2, c2);
      if (irep_ == 1) {
        newph[static_cast<size_t>(2 * p - 1)] = c1;
        newph[static_cast<size_t>(2 * p)] = c2;
      } else {
        Insert(c1);
        Insert(c2);
      }
    }
    if (irep_ == 1) {
      // An odd population keeps its last member from the old generation.
      if (np_ % 2 == 1) newph[static_cast<size_t>(np_)] = oldph_[static_cast<size_t>(np_)];
      if (ielite_ == 1) {
        // This must come before the copy below, while fitns_ and ifit_ still describe the old
        // generation. The old fittest is compared with the first child alone and takes its slot if
        // better.
        const int best = ifit_[static_cast<size_t>(np_)];
        const double f1 = Fitness(newph[1]);
        if (fitns_[static_cast<size_t>(best)] > f1) newph[1] = oldph_[static_cast<size_t>(best)];
      }
      for (int i = 1; i <= np_; ++i) {
        oldph_[static_cast<size_t>(i)] = newph[static_cast<size_t>(i)];
        fitns_[static_cast<size_t>(i)] = Fitness(oldph_[static_cast<size_t>(i)]);
      }
      Rank();
    }
    if (imut_ == 2 || imut_ == 3 || imut_ == 5 || imut_ == 6) AdjustRate();
    // Counted at the end of the body, so a generation refused by the call limit is not included.
    done = g;
  }
  const int best = ifit_[static_cast<size_t>(np_)];
  x = oldph_[static_cast<size_t>(best)];
  f = fitns_[static_cast<size_t>(best)];
  run_.rec.GenerationsDone = done;
  // The last evaluation may have been of another individual; this one makes the returned point the
  // last one evaluated. Its value is not used, f being already set.
  if (ErrorState <= 0) Fitness(x);
  return 0;
}

}  // namespace

// u carries the start point in and the fittest point out. When Search returns -1, u and f are left
// as they were.
int GeneticSearch(MinMaxRun& run, const std::array<double, 12>& ctrl, std::vector<double>& u, double& f) {
  Genetic g(run, ctrl);
  return g.Search(u, f);
}

}  // namespace zor
