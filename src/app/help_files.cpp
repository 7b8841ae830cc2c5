/*
 * Finds or builds what the help menu opens, and judges version texts. A context number in one of
 * the table ranges becomes a made page name through TablePageName; other numbers are looked up in
 * the context map, which is read from disk again at each call, and fall back on the index page.
 * GeneratedHelpPage takes a made name apart again and writes its HTML from the function, property
 * and substance tables, so the path HelpPageFor gives for such a page need not exist on disk.
 * Substance pages also try their example calls, which briefly changes shared error, warning and
 * conversion state and then puts it back.
 */
#include "app/help_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "app/userlib/outside_loader.h"
#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/property_object.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "core/unitconv.h"
#include "equations/propcalls.h"
#include "properties/framework/factory.h"

namespace zor {

namespace {

// An empty result covers both a path that does not resolve and one that leads to something other
// than a regular file, such as a folder, so callers need only test for empty.
std::string Found(const std::string& path) {
  const auto p = ResolvePath(path);
  return p && IsRegularFile(*p) ? *p : std::string();
}

// The path goes into placeholder 1 before the message is loaded, because the text names it there.
// The empty result lets a caller return this call directly as its own "no page" answer.
std::string ReportMissing(const std::string& path) {
  SetPlaceholder(1, path);
  MessageHelpContext = 0;
  Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
  return "";
}

bool WebAddress(const std::string& a) {
  const std::string u = UpperCase(a);
  return StartsWith(u, "HTTPS://") || StartsWith(u, "HTTP://");
}

// A version text split into its number parts: the whole part, the decimal
// fraction after the first point (as digits) and any further parts.
struct VersionParts {
  long whole = 0;
  std::string fraction;
  std::vector<long> rest;
};

// Reading stops at the first character that fits no part, so "10.1beta" reads as 10.1 and a text
// that starts with a letter leaves everything at zero. "9.450.2" gives whole 9, fraction "45" and
// rest {2}; trailing zeros of the fraction are dropped so that 9.50 and 9.5 split alike.
VersionParts SplitVersion(const std::string& text) {
  VersionParts v;
  size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v.whole = v.whole * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v.fraction += text[i++];
  }
  while (i < text.size() && text[i] == '.') {
    ++i;
    // A point with no digits after it still adds a part, with the value 0.
    long n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) n = n * 10 + (text[i++] - '0');
    v.rest.push_back(n);
  }
  while (!v.fraction.empty() && v.fraction.back() == '0') v.fraction.pop_back();
  return v;
}

}  // namespace

std::string HelpFolder() { return JoinPath(ProgramFolder(), kHelpFolderName); }

namespace {

// The lines of Help/contexts.txt: a context number, its page and the section
// of the page, if any, that a window's or dialog's help opens at.
struct HelpContextLine {
  int number = 0;
  std::string page, section;
};

// Gives the entries in file order, and lookups take the first one with their number. A map that
// cannot be read gives an empty list, so contexts outside the tables then open the index page.
std::vector<HelpContextLine> ContextMap() {
  std::vector<HelpContextLine> out;
  std::string map;
  if (!ReadWholeFile(Found(JoinPath(HelpFolder(), kHelpContextsFile)), map, 1 << 20)) return out;
  std::istringstream in(map);
  std::string line;
  while (std::getline(in, line)) {
    // Trimming first lets an indented "//" count as a comment too. Blank lines need no test of
    // their own, since no number can be read from them below.
    if (StartsWith(TrimBlanksTabs(line), "//")) continue;
    std::istringstream fields(line);
    HelpContextLine c;
    // Pages stay inside the help folder.
    if (fields >> c.number >> c.page && c.page.find("..") == std::string::npos && c.page.front() != '/') {
      // What is left of the line after the page is the section, so it may hold blanks; trimming
      // removes the blank that separated it from the page name.
      std::getline(fields, c.section);
      c.section = TrimBlanksTabs(c.section);
      out.push_back(std::move(c));
    }
  }
  return out;
}

// Works character by character on the source text, so the "&" of an inserted "&lt;" is not escaped
// a second time. For the same reason a text must pass through here only once.
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Takes the title unescaped. The body is left open here and closed by kPageEnd, so a page is built
// as PageStart, content, kPageEnd.
std::string PageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Html(title) + "</title></head>\n<body>\n<h1>" +
         Html(title) + "</h1>\n";
}

constexpr char kPageEnd[] =
    "<p><a href=\"functions.htm\">All functions</a> &middot; <a href=\"index.htm\">Help index</a></p>\n</body></html>\n";

// The page name of a context made from a table, "" for other contexts.
std::string TablePageName(int context) {
  // The remainder is the table slot: 1012 is slot 12 of the built-in functions and 2006 slot 6 of
  // the property functions. Slots start at 1, which is why 1000 and 2000 themselves are left out
  // by the range tests.
  const int n = context % 1000;
  if (context > 1000 && context < 2000 && n <= kFunctionCatalogueSize) return "function_" + std::to_string(context) + ".htm";
  if (context > 2000 && context < 3000 && n <= kPropertyFunctionCount)
    return PropertyFunctionSlot(n).Listed ? "property_" + std::to_string(context) + ".htm" : "";
  if (context > 3000 && context < 4000) {
    // Substances are matched by the context stored in their record and not by position, so a
    // number in this range has a page only while some entry of the current table carries it.
    for (const SubstanceRec& r : SubstanceTable())
      if (r.HelpContext == context) return "substance_" + std::to_string(context) + ".htm";
  }
  return "";
}

// The texts complete the sentence "<name> is ..." on the substance page, so each starts in lower
// case and has no full stop.
std::string SubstanceKindText(int kind) {
  switch (kind) {
    case kSubstanceIdealGas: return "an ideal gas: its properties depend on temperature alone (pressure enters entropy)";
    case kSubstanceRealFluid: return "a real fluid with its own equation of state: liquid, two-phase and vapour states";
    case kSubstanceHelmholtz: return "a real fluid of the Helmholtz-energy library: liquid, two-phase, vapour and supercritical states";
    case kSubstanceMoistAir: return "moist air: a mixture of dry air and water vapour at a total pressure";
    case kSubstanceBrine: return "a brine (a solution in water) given by its concentration";
    case kSubstanceNasa: return "a species of the NASA ideal-gas tables";
    default: return "a substance";
  }
}

// Both kinds of real fluid share one flag. A kind without a case, kSolidLiquidKind among them, is
// served by no function here.
bool Serves(const PropertyFunctionRec& f, int kind) {
  switch (kind) {
    case kSubstanceIdealGas: return f.IdealGas;
    case kSubstanceRealFluid:
    case kSubstanceHelmholtz: return f.RealFluid;
    case kSubstanceMoistAir: return f.MoistAir;
    case kSubstanceBrine: return f.Brine;
    case kSubstanceNasa: return f.NasaSpecies;
    default: return false;
  }
}

// The substance number of the incompressible solids and liquids, which stand
// for a kind of substance here.
constexpr int kSolidLiquidKind = 1000;

// The left side of a function's example: its symbol with the state index 1
// ("h@" gives h1); a string result ends in "$" as a string variable must
// (Phase$: "P$@" gives P1$).
std::string ExampleLeftSide(const PropertyFunctionRec& f) {
  std::string symbol;
  for (char c : f.Symbol)
    if (c != '@' && c != '$') symbol += c;
  // With nothing left of the symbol, the function's own name stands in: T_sat with an empty symbol
  // would give T_sat1.
  if (symbol.empty()) symbol = f.Name == "TotalThermalExp" ? "DELTAL_L" : f.Name;
  symbol += "1";
  // The "$" was stripped from the symbol above and is put back after the index, because it has to
  // be the last character of a string variable's name.
  if (!f.Name.empty() && f.Name.back() == '$') symbol += "$";
  return symbol;
}

// The indicators of the example call: the ones the function takes for this
// kind of substance, in the order the Function Information dialog offers them.
std::vector<std::string> ExampleIndicators(const PropertyFunctionRec& f, int kind) {
  // The first matching rule wins. The kinds with their own sets of indicators come first, so that
  // the rules by function name further down apply only to gases and real fluids.
  const std::string& n = f.Name;
  // A count of 0 means a function of the substance alone, shown with a single argument, as in TC1
  // = T_crit(Steam). A negative count goes on to the rules below.
  if (f.NIndicators == 0) return {};
  if (kind == kSubstanceMoistAir) {
    // Moist air takes three: the temperature (or what stands for it), one
    // measure of the moisture, and the total pressure.
    if (n == "RelHum") return {"T=T1", "w=w1", "P=P1"};
    if (n == "WetBulb" || n == "DewPoint" || n == "HumRat") return {"T=T1", "R=R1", "P=P1"};
    // The temperature is the result here, so the enthalpy takes its place among the inputs.
    if (n == "Temperature") return {"h=h1", "w=w1", "P=P1"};
    return {"T=T1", "w=w1", "P=P1"};
  }
  if (kind == kSubstanceBrine) {
    if (n == "FreezingPt" || n == "MolarMass_soln") return {"C=C1"};
    if (n == "Enthalpy") return {"T=T1", "C=C1", "P=P1"};
    return {"T=T1", "C=C1"};
  }
  if (kind == kSolidLiquidKind) {
    // With a negative count the example names the substance only, except for these two functions,
    // which still need a temperature.
    if (f.NIndicators < 0 && n != "P_sat" && n != "SurfaceTension") return {};
    return {"T=T1"};
  }
  // The functions of saturation take the one property that fixes it.
  if (n == "T_sat") return {"P=P1"};
  if (n == "P_sat" || n == "SurfaceTension" || n == "Enthalpy_vaporization") return {"T=T1"};
  if (kind == kSubstanceIdealGas || kind == kSubstanceNasa) {
    // An ideal gas: the temperature fixes all but entropy, density and volume.
    if (n == "Entropy" || n == "Density" || n == "Volume" || n == "Fugacity") return {"T=T1", "P=P1"};
    if (n == "Temperature") return {"h=h1"};
    if (n == "Pressure") return {"T=T1", "v=v1"};
    return {"T=T1"};
  }
  if (n == "Temperature") return {"P=P1", "h=h1"};
  if (n == "Pressure") return {"T=T1", "v=v1"};
  // Temperature and pressure are tied together in the two-phase region and cannot fix a quality
  // there, so the pair is pressure and enthalpy.
  if (n == "Quality") return {"P=P1", "h=h1"};
  return {"T=T1", "P=P1"};
}

// Uses the list separator in force: with a comma the call reads h1 = Enthalpy(Steam, T=T1, P=P1),
// with a semicolon Enthalpy(Steam; T=T1; P=P1). The text is not escaped; callers pass it through
// Html.
std::string ExampleCall(const PropertyFunctionRec& f, const std::string& substance, int kind) {
  const std::string ls = std::string(1, ListSeparator) + " ";
  std::string args = substance;
  for (const std::string& g : ExampleIndicators(f, kind)) args += ls + g;
  return ExampleLeftSide(f) + " = " + f.Name + "(" + args + ")";
}

// The substance a property function's own page shows it with: one of the
// first family it serves.
std::pair<std::string, int> PageSubstance(const PropertyFunctionRec& f) {
  // The order of the tests decides: a function for both real fluids and ideal gases is shown with
  // Steam. The kind goes along with the name because ExampleIndicators chooses by it.
  if (f.RealFluid) return {"Steam", kSubstanceRealFluid};
  // The second half also catches an entry with no family flag at all, so the last return is
  // reached only by a function that serves solids and nothing else.
  if (f.IdealGas || (!f.MoistAir && !f.Brine && !f.NasaSpecies && !f.Solid)) return {"Air", kSubstanceIdealGas};
  if (f.MoistAir) return {"AirH2O", kSubstanceMoistAir};
  if (f.Brine) return {"EG", kSubstanceBrine};
  if (f.NasaSpecies) return {"CO2", kSubstanceNasa};
  return {"Aluminum", kSolidLiquidKind};
}

std::string FunctionListPage() {
  std::string h = PageStart("Functions");
  h += "<p>Every function below can be used in an equation. Click a name for its arguments and an example. "
       "The Function Information dialog (Options menu) shows the same functions by the same categories.</p>\n";
  h += "<h2>Built-in functions</h2>\n";
  // One list per category, the categories in the order they first appear.
  std::vector<std::string> categories;
  for (int i = 1; i <= kFunctionCatalogueSize; ++i) {
    const FunctionCatalogueRec& f = FunctionCatalogueSlot(i);
    // Categories are told apart by caption and not by number, so two that share a caption come out
    // as one list.
    const std::string c(FunctionCategoryCaption(f.Category));
    // The entry must pass the same name and template test as in the listing loop below, so no
    // heading appears without at least one function under it.
    if (!f.Name.empty() && !f.Template.empty() && std::find(categories.begin(), categories.end(), c) == categories.end())
      categories.push_back(c);
  }
  for (const std::string& c : categories) {
    h += "<h3>" + Html(c) + "</h3>\n<ul>\n";
    for (int i = 1; i <= kFunctionCatalogueSize; ++i) {
      const FunctionCatalogueRec& f = FunctionCatalogueSlot(i);
      if (f.Name.empty() || f.Template.empty() || FunctionCategoryCaption(f.Category) != c) continue;
      // Slot i links to context 1000 + i, the reverse of the remainder taken in TablePageName; the
      // two must change together.
      h += "<li><a href=\"function_" + std::to_string(1000 + i) + ".htm\">" + Html(f.Name) + "</a> &mdash; <code>" +
           Html(f.Template) + "</code></li>\n";
    }
    h += "</ul>\n";
  }
  h += "</ul>\n<h2>Property functions</h2>\n<ul>\n";
  for (int i = 1; i <= kPropertyFunctionCount; ++i) {
    const PropertyFunctionRec& f = PropertyFunctionSlot(i);
    // TablePageName gives no page to an unlisted function, so listing one here would make a dead
    // link.
    if (f.Name.empty() || !f.Listed) continue;
    h += "<li><a href=\"property_" + std::to_string(2000 + i) + ".htm\">" + Html(f.Name) + "</a></li>\n";
  }
  return h + "</ul>\n" + kPageEnd;
}

// The slot must lie within the catalogue. GeneratedHelpPage makes sure of that by matching the
// name against TablePageName before it calls.
std::string FunctionPage(int slot) {
  const FunctionCatalogueRec& f = FunctionCatalogueSlot(slot);
  std::string h = PageStart(f.Name);
  const std::string group(FunctionCategoryCaption(f.Category));
  if (!group.empty()) h += "<p>Group: " + Html(group) + "</p>\n";
  if (f.NArgs == 0) h += "<p>Used without parentheses.</p>\n";
  else if (f.NArgs < 0) h += "<p>Takes any number of arguments.</p>\n";
  else h += "<p>Takes " + std::to_string(f.NArgs) + (f.NArgs == 1 ? " argument" : " arguments") + ".</p>\n";
  if (!f.Template.empty()) h += "<p>Example:</p>\n<pre>" + Html(f.Template) + "</pre>\n";
  if (f.Name == "ARRAYELMT")
    h += "<p>The program writes this call itself: inside a function or procedure, an array element whose "
         "subscript is known only when the routine runs, such as <code>X[i]</code> with i a variable of the "
         "routine, is compiled as <code>ArrayElmt('X', i)</code>, and <code>X[i,j]</code> as "
         "<code>ArrayElmt('X', i, j)</code>. Write the element as <code>X[i]</code>; see "
         "<a href=\"routines.htm\">Functions, procedures and modules</a>.</p>\n";
  h += "<p>The Function Information dialog (Options menu) pastes the example into the Equations window.</p>\n";
  h += "<p>What each built-in function gives, group by group with solved examples: "
       "<a href=\"builtin_functions.htm\">Built-in functions</a>.</p>\n";
  return h + kPageEnd;
}

std::string PropertyPage(int slot) {
  const PropertyFunctionRec& f = PropertyFunctionSlot(slot);
  std::string h = PageStart(f.Name);
  h += "<p>A property function: the first argument names the substance";
  // Only a positive count is printed. Functions with a negative count show their inputs through
  // the example call alone.
  if (f.NIndicators > 0)
    h += ", the others fix its state by indicators such as T=, P=, h=, s=, x= (" + std::to_string(f.NIndicators) +
         (f.NIndicators == 1 ? " indicator" : " indicators") + ")";
  h += ".</p>\n<p>Serves: ";
  std::vector<std::string> kinds;
  if (f.RealFluid) kinds.push_back("real fluids");
  if (f.IdealGas) kinds.push_back("ideal gases");
  if (f.Brine) kinds.push_back("brines");
  if (f.MoistAir) kinds.push_back("moist air");
  if (f.NasaSpecies) kinds.push_back("NASA species");
  if (f.Solid) kinds.push_back("incompressible solids and liquids");
  // The separator goes before every kind but the first, giving for instance "real fluids, brines".
  for (size_t i = 0; i < kinds.size(); ++i) h += (i > 0 ? ", " : "") + kinds[i];
  const auto [substance, kind] = PageSubstance(f);
  h += ".</p>\n<p>Example:</p>\n<pre>" + Html(ExampleCall(f, substance, kind)) +
       "</pre>\n<p>The units of the result follow the unit system (Options &gt; Unit System).</p>\n";
  return h + kPageEnd;
}

// Whether the substance serves a function's example: the call is made once,
// on an object of the substance, with the example's indicators. A substance
// whose object cannot be made (no data at all) serves nothing. A function of
// the substance alone (its critical point, acentric factor and the like)
// must answer; a function of a state must not be refused as such: "not
// available" or "not applicable" for this substance, and a blend's
// saturation functions. The input values are moderate numbers in whatever
// units are set, since what fails on a state of the wrong range is the
// state's fault, not the substance's. Errors, warnings and the substance's
// Used mark are the caller's as before.
bool ServesExample(const PropertyFunctionRec& f, int substanceNo, int kind) {
  // Without a table entry there is nothing to try, so the example is let through.
  if (substanceNo <= 0) return true;
  const PropertyOp op = PropertyOperation(f.Code, f.SubCode);
  if (op == PropertyOp::Done) return true;
  // Must be taken before ClearError below, or a pending error of the caller would be lost.
  const SavedErrorState error;
  const bool conversion = PropertyConversionOn, warnings = FormatInfo().ShowWarnings;
  SubstanceRec& entry = SubstanceTable()[static_cast<size_t>(substanceNo)];
  const bool used = entry.Used;
  FormatInfo().ShowWarnings = false;
  // ErrorState is read after the call to judge the answer, so it has to start clear; an older
  // error would otherwise count as a refusal.
  ClearError();
  bool serves = true;
  try {
    // The object is destroyed at the end of the try block, before the shared state is put back, so
    // whatever its destruction changes there is undone as well.
    std::unique_ptr<PropertyObject> obj = CreatePropertyObject(substanceNo);
    if (!obj) {
      serves = false;
    } else {
      PropertyConversionOn = true;
      obj->Checking = false;
      PropInfoItems in{};
      for (const std::string& g : ExampleIndicators(f, kind)) {
        if (obj->NIndVar >= 3 || g.empty()) break;
        // Only the letter before "=" matters, and its case counts: "T=T1" is tried with 300 and
        // "P=P1" with 100.
        const char letter = g[0];
        int code = PropertyIndicatorCode(letter);
        if (code == 8 && kind == kSubstanceBrine) code = 102;
        // A letter without a case below is tried with 1.
        double v = 1;
        switch (letter) {
          case 'T': v = 300; break;
          case 'P': v = 100; break;
          case 'h': case 'u': v = 100; break;
          case 'x': case 'R': v = 0.5; break;
          case 'w': v = 0.01; break;
          case 'C': v = 20; break;
          case 'v': v = 0.1; break;
          default: break;
        }
        // Value and code share the index NIndVar, which is raised only after both are stored. For
        // T=T1, P=P1 this leaves 300 in slot 0, 100 in slot 1 and a count of 2.
        in[static_cast<size_t>(obj->NIndVar)] = v;
        obj->VarType[static_cast<size_t>(obj->NIndVar)] = code;
        ++obj->NIndVar;
      }
      obj->Call(op, in);
      if (f.NIndicators == 0) {
        serves = ErrorState <= 0;
      } else {
        // Just these four errors count as a refusal. Any other error, such as a value out of
        // range, still leaves the function among those that accept the substance.
        const int e = ErrorState;
        serves = !(e == kMsgPropertyNotAvailable || e == kMsgNotApplicable || e == kMsgBlendSaturationPressure ||
                   e == kMsgBlendSaturationTemperature);
      }
    }
  } catch (...) {
    // An exception counts as a refusal. It is caught here and not passed on, so that the lines
    // below still restore the caller's state.
    serves = false;
  }
  FormatInfo().ShowWarnings = warnings;
  PropertyConversionOn = conversion;
  // The table is indexed anew instead of going through entry, so the write lands in the right
  // place even if the table's storage moved during the call.
  SubstanceTable()[static_cast<size_t>(substanceNo)].Used = used;
  error.Restore();
  return serves;
}

std::string SubstancePage(int context) {
  const SubstanceRec* s = nullptr;
  int number = 0;
  const std::vector<SubstanceRec>& table = SubstanceTable();
  for (size_t k = 0; k < table.size(); ++k)
    if (table[k].HelpContext == context) {
      s = &table[k];
      // The index is kept beside the record because ServesExample needs the substance's number,
      // not its record.
      number = static_cast<int>(k);
    }
  // An empty page makes GeneratedHelpPage answer false.
  if (s == nullptr) return "";
  std::string h = PageStart(s->Name);
  h += "<p>" + Html(s->Name) + " is " + Html(SubstanceKindText(s->Kind)) + ".</p>\n";
  if (!s->Description.empty()) h += "<p>" + Html(s->Description) + "</p>\n";
  h += "<p>Write its name as the first argument of a property function. The functions that accept it, with an example of each:</p>\n<ul>\n";
  // Functions that suit the kind of substance but are refused by this one. Air, for example, is an
  // ideal gas without a critical point, so T_crit ends up here instead of getting an example.
  std::vector<std::string> withoutData;
  for (int i = 1; i <= kPropertyFunctionCount; ++i) {
    const PropertyFunctionRec& f = PropertyFunctionSlot(i);
    // The flag test comes first because it is cheap; ServesExample creates an object and makes a
    // property call for each function that gets past it.
    if (f.Name.empty() || !f.Listed || !Serves(f, s->Kind)) continue;
    const std::string link = "<a href=\"property_" + std::to_string(2000 + i) + ".htm\">" + Html(f.Name) + "</a>";
    if (!ServesExample(f, number, s->Kind)) {
      withoutData.push_back(link);
      continue;
    }
    h += "<li>" + link + ": <code>" + Html(ExampleCall(f, s->Name, s->Kind)) + "</code></li>\n";
  }
  h += "</ul>\n";
  if (!withoutData.empty()) {
    h += "<p>The program holds no data of " + Html(s->Name) + " for ";
    // Joins the links as in a sentence: "A", "A and B", "A, B and C".
    for (size_t k = 0; k < withoutData.size(); ++k)
      h += (k == 0 ? "" : k + 1 == withoutData.size() ? " and " : ", ") + withoutData[k];
    h += ": these functions refuse it.</p>\n";
  }
  h += "<p>The Function Information dialog lists the fluids by kind; its Fluid Info button opens this page.</p>\n";
  return h + kPageEnd;
}

}  // namespace

// Only the file name counts, in any letter case, so a full path from HelpPageFor works as well as
// a bare link target. The html is emptied first and stays empty when the answer is false.
bool GeneratedHelpPage(const std::string& name, std::string& html) {
  const std::string n = LowerCase(FileNamePart(name));
  auto number = [&](const char* prefix) {
    const std::string p = prefix;
    // The 5 stands for ".htm" and at least one character of number. A name that does not fit gives
    // 0, which fails the range tests below.
    if (!StartsWith(n, p) || n.size() < p.size() + 5 || n.substr(n.size() - 4) != ".htm") return 0;
    // "function_1012.htm" gives 1012. The conversion also accepts leading zeros and trailing
    // letters, so the callers rebuild the name from the number and compare: "function_01012.htm"
    // is turned down there.
    return std::atoi(n.substr(p.size(), n.size() - p.size() - 4).c_str());
  };
  html.clear();
  if (n == kFunctionListPage) {
    html = FunctionListPage();
  } else if (const int c = number("function_"); c > 1000 && TablePageName(c) == n) {
    html = FunctionPage(c - 1000);
  } else if (const int c = number("property_"); c > 2000 && TablePageName(c) == n) {
    html = PropertyPage(c - 2000);
  } else if (const int c = number("substance_"); c > 3000 && TablePageName(c) == n) {
    html = SubstancePage(c);
  }
  return !html.empty();
}

std::vector<int> MappedHelpContexts() {
  std::vector<int> out;
  for (const HelpContextLine& c : ContextMap()) out.push_back(c.number);
  return out;
}

// Contexts that open a page made from a table give "" unless the map lists them too. Of several
// lines with the same number the first one counts.
std::string HelpSectionFor(int context) {
  if (context <= 0) return {};
  for (const HelpContextLine& c : ContextMap())
    if (c.number == context) return c.section;
  return {};
}

std::string HelpPageFor(int context) {
  // A made page is returned without looking on disk; the caller gets its content from
  // GeneratedHelpPage. A number in a table range that has no page goes on to the map like any
  // other.
  if (const std::string table = TablePageName(context); !table.empty()) return JoinPath(HelpFolder(), table);
  std::string page = kHelpIndexPage;
  if (context > 0)
    for (const HelpContextLine& c : ContextMap())
      if (c.number == context) {
        page = c.page;
        break;
      }
  std::string html;
  // The map may name a made page such as functions.htm, which need not be on disk, so this is
  // tried before the search for a file. The page is built in full just to learn whether it exists.
  if (GeneratedHelpPage(page, html)) return JoinPath(HelpFolder(), page);
  return Found(JoinPath(HelpFolder(), page));
}

std::string HelpPageToShow(int context) {
  const std::string page = HelpPageFor(context);
  if (!page.empty()) return page;
  return ReportMissing(JoinPath(HelpFolder(), kHelpIndexPage));
}

std::string ManualPath() {
  std::string m = Found(JoinPath(ProgramFolder(), kManualFileName));
#ifdef ZOR_MANUAL_DIR
  // A build run from its source tree made the manual beside its programs.
  if (m.empty() && ProgramFolder() == ZOR_MANUAL_DATA_DIR) m = Found(JoinPath(ZOR_MANUAL_DIR, kManualFileName));
#endif
  return m;
}

std::string ManualToShow() {
  const std::string m = ManualPath();
  return m.empty() ? ReportMissing(JoinPath(ProgramFolder(), kManualFileName)) : m;
}

std::string NewFeaturesPath() { return Found(JoinPath(HelpFolder(), kNewFeaturesPage)); }

// The path is filled only when the answer is Viewer. An index outside the list gives Missing
// without a message, while an entry whose file is not found gives Missing after one.
LibraryHelpForm LibraryHelpToShow(int index, std::string& path) {
  path.clear();
  const auto& files = LibraryHelpFiles();
  if (index < 0 || index >= static_cast<int>(files.size())) return LibraryHelpForm::Missing;
  std::string name;
  // The "&" characters go first, because the extension test, the search and the messages all need
  // the plain file name.
  for (char c : files[static_cast<size_t>(index)])
    if (c != '&') name += c;
  if (UpperCase(FileExtension(name)) == ".HLP") {
    Alert(FileNamePart(name) + " is a help file of the older Windows help system, which this program cannot show.",
          kAlertWarning, true);
    return LibraryHelpForm::OldWindowsHelp;
  }
  path = Found(name);
  if (path.empty()) {
    ReportMissing(name);
    return LibraryHelpForm::Missing;
  }
  return LibraryHelpForm::Viewer;
}

WebAddressList ParseWebAddresses(const std::string& text) {
  WebAddressList w;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The line is split at its first "=", so an address may itself contain further ones. Lines
    // without any are skipped.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = UpperCase(TrimBlanksTabs(line.substr(0, eq)));
    std::string value = TrimBlanksTabs(line.substr(eq + 1));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    // A refused address leaves its field as it was, so a bad line cannot wipe out a good one
    // before it. Among accepted lines with the same key the last one wins.
    if (!WebAddress(value)) continue;
    if (key == "HELPINDEX") w.HelpIndex = value;
    else if (key == "WEBSITE") w.Website = value;
    else if (key == "UPDATEVERSION") w.UpdateVersion = value;
    else if (key == "UPDATEPAGE") w.UpdatePage = value;
  }
  return w;
}

WebAddressList WebAddresses() {
  // The first file that can be read settles all four addresses; the two are not merged. A user
  // file that sets only Website therefore hides an UpdatePage set in the program folder.
  for (const std::string& folder : {UserFolder(), ProgramFolder()}) {
    if (folder.empty()) continue;
    std::string text;
    if (ReadWholeFile(JoinPath(folder, kWebAddressesFile), text, 1 << 16)) return ParseWebAddresses(text);
  }
  return {};
}

// Empty when there is no user folder, so the caller has to test before writing or reading there.
std::string UpdateVersionFilePath() {
  const std::string folder = UserFolder();
  return folder.empty() ? std::string() : JoinPath(folder, kVersionFileName);
}

// Compares the whole part, then the fraction, then the further parts, and stops at the first
// difference. The fraction is a decimal but further parts are whole numbers: 9.10 is below 9.9,
// yet 9.5.10 is above 9.5.9.
int CompareVersionTexts(const std::string& a, const std::string& b) {
  const VersionParts x = SplitVersion(a), y = SplitVersion(b);
  if (x.whole != y.whole) return x.whole < y.whole ? -1 : 1;
  // Decimal fractions: "457" against "5" compares 0.457 with 0.5.
  const size_t n = std::max(x.fraction.size(), y.fraction.size());
  // Zeros on the right bring both fractions to one length, so comparing them as text gives the
  // numeric order: "457" against "500".
  const std::string fx = x.fraction + std::string(n - x.fraction.size(), '0');
  const std::string fy = y.fraction + std::string(n - y.fraction.size(), '0');
  if (fx != fy) return fx < fy ? -1 : 1;
  const size_t m = std::max(x.rest.size(), y.rest.size());
  for (size_t i = 0; i < m; ++i) {
    // A part that one text lacks counts as 0, so 9.5 and 9.5.0 are equal.
    const long p = i < x.rest.size() ? x.rest[i] : 0, q = i < y.rest.size() ? y.rest[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

UpdateOffer JudgeVersionText(const std::string& firstLine, const std::string& ownVersion, std::string& shown) {
  std::string t = TrimBlanksTabs(firstLine.substr(0, 255));
  while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
  if (!t.empty() && (t[0] == 'V' || t[0] == 'v')) t.erase(0, 1);
  // Set before the checks below, so shown holds the published text even when the answer is
  // Nothing.
  shown = t.substr(0, kMaxPlaceholder);
  // SplitVersion would read a text without a leading digit as version 0; this test keeps such a
  // text, an error page for instance, out of the comparison.
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return UpdateOffer::Nothing;
  const int c = CompareVersionTexts(t, ownVersion);
  if (c == 0) return UpdateOffer::Current;
  return c > 0 ? UpdateOffer::Newer : UpdateOffer::Nothing;
}

}  // namespace zor
