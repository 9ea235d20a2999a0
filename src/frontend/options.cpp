/*
 * Holds the table of engine options and the code that interprets it: the start-up defaults, the
 * uci and ici listings, and the setoption command. A record's uciType decides how its untyped
 * variable pointer is cast, so the type and the variable behind it must agree. SetOption splits
 * its text into name and value, looks up the record and passes both to SetSpin, SetCheck or
 * SetText, which store the value before they run the record's handler, so a handler can read the
 * new setting. SetOptionDefaults writes the same variables but runs no handler. The walks over the
 * table stop at the end marker, not at a count.
 */
#include "frontend/options.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

#include <cstring>
#include <string_view>

#include "board/blanks.h"
#include "board/board_options.h"
#include "eval/eval_options.h"
#include "eval/material.h"
#include "eval/weights.h"
#include "frontend/line_builder.h"
#include "frontend/position_command.h"
#include "frontend/report_options.h"
#include "frontend/time_options.h"
#include "platform/cpu_count.h"
#include "platform/output.h"
#include "search/search_options.h"
#include "search/strength.h"
#include "smp/thread_options.h"
#include "smp/threads.h"
#include "tablebase/options.h"
#include "tables/memory.h"
#include "tables/table_options.h"

namespace {

// The category names are shared by the records and by the "sc" lines of the ici listing. A
// category used in a record must also be in Categories, or the listing would use a section it
// never announced.
constexpr const char* General = "General";
constexpr const char* Bases = "YorvexBases";
constexpr const char* Evaluation = "Evaluation";
constexpr const char* Timing = "Timing";
constexpr const char* Other = "Other";
constexpr const char* Categories[] = {General, Bases, Evaluation, Timing, Other};

// Indexed by UciOptionType, so the order must follow that enum. The four combo types differ only
// in their value lists and print the same word.
constexpr const char* UciTypeNames[] = {"spin", "check", "button", "string",
                                        "combo", "combo", "combo", "combo"};
// Indexed by IciOptionType. IciNotListed is 12, one past the last entry, so a record with that
// type must be skipped before this array is read.
constexpr const char* IciTypeNames[] = {"spin",   "binary",    "check", "button",
                                        "string", "directory", "directory-multi-reset",
                                        "file",   "combo",     "combo", "combo", "combo"};

// Each list has exactly three values, because the listings and SetText loop to 3, and the first is
// the default. The spelling here is what ends up in the option's buffer.
constexpr const char* WeakProbeValues[] = {"AllWays", "UnlessPondered", "Refrain"};
constexpr const char* LoadValues[] = {"Off", "Load", "Unload"};
constexpr const char* BulkValues[] = {"Off", "Attach", "Detach"};

// The variable may be null when the handler alone applies the value, as for PVHash; defaultValue
// then serves only the listings.
constexpr OptionRecord Spin(const char* name, const char* category, int32_t iciType, int32_t min,
                            int32_t max, int32_t defaultValue, int32_t* variable,
                            OptionHandler handler = nullptr) {
  return {name, category, UciSpin, iciType, min, max, defaultValue, variable, 0, handler};
}
// Range and capacity have no meaning for a check and stay 0; the bool default becomes 0 or 1 in
// the record's integer field.
constexpr OptionRecord Check(const char* name, const char* category, int32_t iciType,
                             bool defaultValue, uint8_t* variable, OptionHandler handler = nullptr) {
  return {name, category, UciCheck, iciType, 0, 0, defaultValue, variable, 0, handler};
}
// Takes no default: a string starts empty and a combo starts with the first value of its list,
// both decided by uciType. The capacity must be the real size of the buffer, since it is the only
// bound on the copy.
constexpr OptionRecord Text(const char* name, const char* category, int32_t uciType,
                            int32_t iciType, char* buffer, size_t capacity, OptionHandler handler) {
  return {name, category, uciType, iciType, 0, 0, 0, buffer, capacity, handler};
}

}  // namespace

// The order is the listing order and also decides which record wins an abbreviated name. Two
// records may share a variable: Threads and RuzivurCPUsSizings both write the same thread count,
// so setting one to the value just given to the other changes nothing. The extern declaration in
// the header gives this constexpr array external linkage.
constexpr OptionRecord Options[OptionCount + 1] = {
    Spin("Hash", General, IciSpin, 1, 65536, 32, &Hash, ResizeHash),
    Spin("PawnsHash", General, IciBinary, 1, 1024, 32, &PawnsHash, ResizePawnHash),
    Check("PawnsHashOneEighth", General, IciCheck, true, &PawnsHashOneEighth, ResizePawnHash),
    Spin("PVHash", General, IciBinary, 1, 1024, 2, nullptr, ResizePVHash),
    Spin("EvalHash", General, IciBinary, 1, 1048576, 256, nullptr, ResizeEvalCache),
    Check("RuzivurMode", General, IciCheck, true, &RuzivurMode, StartThreadsHandler),
    Spin("RuzivurCPUsSizings", General, IciSpin, 1, 16, 4, &RuzivurCPUsSizings, StartThreadsHandler),
    Check("Ponder", Other, IciNotListed, false, &Ponder),
    Check("VerifyNullMove", Other, IciCheck, true, &VerifyNullMove),
    Check("AllowInstantMoveFromHash", Other, IciCheck, true, &AllowInstantMoveFromHash),
    Text("TripleRootFolder", Bases, UciString, IciDirectory, TripleRootFolder, FolderBufferSize,
         TripleRootFolderHandler),
    Text("LoadTripleBases", Bases, UciComboTripleLoad, IciComboTripleLoad, LoadTripleBases,
         ComboBufferSize, LoadTripleBasesHandler),
    Text("TotalRootFolder", Bases, UciString, IciDirectory, TotalRootFolder, FolderBufferSize,
         TotalRootFolderHandler),
    Text("LoadTotalBases", Bases, UciComboTotalLoad, IciComboTotalLoad, LoadTotalBases,
         ComboBufferSize, LoadTotalBasesHandler),
    Text("BulkLoadPlaces", Bases, UciString, IciString, BulkLoadPlaces, FolderBufferSize,
         BulkLoadPlacesHandler),
    Text("TripleBulkLoad", Bases, UciComboBulkLoad, IciComboBulkLoad, TripleBulkLoad,
         ComboBufferSize, TripleBulkLoadHandler),
    Spin("YorvexTotalBaseCacheSize", Bases, IciBinary, 1, 1024, 1, nullptr, TotalBaseCacheHandler),
    Spin("DynamicLoadTripleBaseCacheSize", Bases, IciBinary, 1, 65536, 1, nullptr,
         TripleBaseCacheHandler),
    Spin("TripleHashSize", Bases, IciBinary, 1, 4096, 1, nullptr, ResizeTripleCache),
    Spin("TripleWeakProbeDepthHalfPly", Bases, IciSpin, -10, 255, -10, &TripleWeakProbeDepthHalfPly),
    Spin("TripleDefiniteProbeDepthHalfPly", Bases, IciSpin, -10, 255, 40,
         &TripleDefiniteProbeDepthHalfPly),
    Spin("TripleDefiniteProbeHeight", Bases, IciSpin, 1, 255, 5, &TripleDefiniteProbeHeight),
    Text("LibraryFolder", Bases, UciString, IciString, LibraryFolder, LibraryBufferSize,
         LibraryFolderHandler),
    Text("LoadOnWeakProbe", Bases, UciComboWeakProbe, IciComboWeakProbe, LoadOnWeakProbe,
         ComboBufferSize, LoadOnWeakProbeHandler),
    Spin("MultiPV", General, IciSpin, 1, 250, 1, &MultiPV),
    Spin("BishopPairScale", Evaluation, IciSpin, 1, 150, 45, &BishopPairScale, DeferredMaterialOptionHandler),
    Spin("PawnScale", Evaluation, IciSpin, 50, 200, 100, &PawnScale, DeferredMaterialOptionHandler),
    Spin("KnightScale", Evaluation, IciSpin, 150, 500, 300, &KnightScale, DeferredMaterialOptionHandler),
    Spin("WhiteLightBishop", Evaluation, IciSpin, 150, 500, 315, &WhiteLightBishopScale,
         DeferredMaterialOptionHandler),
    Spin("WhiteDarkBishop", Evaluation, IciSpin, 150, 500, 310, &WhiteDarkBishopScale,
         DeferredMaterialOptionHandler),
    Spin("BlackLightBishop", Evaluation, IciSpin, 150, 500, 310, &BlackLightBishopScale,
         DeferredMaterialOptionHandler),
    Spin("BlackDarkBishop", Evaluation, IciSpin, 150, 500, 315, &BlackDarkBishopScale,
         DeferredMaterialOptionHandler),
    Spin("RookScale", Evaluation, IciSpin, 300, 700, 500, &RookScale, DeferredMaterialOptionHandler),
    Spin("QueenScale", Evaluation, IciSpin, 500, 1500, 950, &QueenScale, DeferredMaterialOptionHandler),
    Spin("MaterialWeighting", Evaluation, IciSpin, 512, 2048, 1024, &MaterialWeighting,
         DeferredMaterialOptionHandler),
    Spin("KingSafetyWeighting", Evaluation, IciSpin, 512, 2048, 1024, &KingSafetyWeighting, EvalWeightHandler),
    Spin("StaticWeighting", Evaluation, IciSpin, 512, 2048, 1024, &StaticWeighting, EvalWeightHandler),
    Spin("MobilityWeighting", Evaluation, IciSpin, 512, 2048, 1024, &MobilityWeighting, EvalWeightHandler),
    Spin("PawnsWeighting", Evaluation, IciSpin, 512, 2048, 1024, &PawnsWeighting, PawnsWeightHandler),
    Check("AlwaysAnalyze", Other, IciCheck, false, &AlwaysAnalyze),
    Check("TryPVinAnalysis", Other, IciCheck, true, &TryPVinAnalysis),
    Check("FixedAgeAnalysis", Other, IciCheck, false, &FixedAgeAnalysis),
    Check("SendCurrmove", Other, IciCheck, false, &SendCurrmove),
    Check("DoHashFull", General, IciCheck, true, &DoHashFull),
    Check("TimeImitateOpponent", Timing, IciCheck, false, &TimeImitateOpponent),
    Check("TimeMoreWhenLosing", Timing, IciCheck, false, &TimeMoreWhenLosing),
    Check("TimeMoreWhenWinning", Timing, IciCheck, false, &TimeMoreWhenWinning),
    Spin("TimeEasyFactor", Timing, IciSpin, 10, 100, 15, &TimeEasyFactor),
    Spin("TimeEasyFactorPonder", Timing, IciSpin, 10, 100, 33, &TimeEasyFactorPonder),
    Spin("TimeBattleFactor", Timing, IciSpin, 10, 500, 100, &TimeBattleFactor),
    Spin("TimeOrdinaryFactor", Timing, IciSpin, 10, 500, 75, &TimeOrdinaryFactor),
    Spin("TimeAbsolutePercent", Timing, IciSpin, 10, 100, 25, &TimeAbsolutePercent),
    Spin("TimeDesiredMillis", Timing, IciSpin, 10, 1000, 40, &TimeDesiredMillis),
    Spin("TimeBookExitMoves", Timing, IciSpin, 0, 20, 0, &TimeBookExitMoves),
    Check("ExtraExtendInCheck", Other, IciCheck, false, &ExtraExtendInCheck),
    Check("TryLargePages", General, IciCheck, false, &TryLargePages, ResizeHash),
    Check("SendHash", Other, IciCheck, false, &SendHash),
    Check("UCI_Chess960", Other, IciCheck, false, &UCI_Chess960, Chess960Handler),
    // The names match runners and GUIs send: the same thread count, and one folder list
    // for both kinds of bases.
    Spin("Threads", General, IciSpin, 1, 16, 4, &RuzivurCPUsSizings, StartThreadsHandler),
    Text("SyzygyPath", Bases, UciString, IciString, SyzygyPath, FolderBufferSize, SyzygyPathHandler),
    // The names GUIs offer as a strength slider and a win/draw/loss display.
    Check("UCI_LimitStrength", Other, IciCheck, false, &LimitStrength),
    Spin("UCI_Elo", Other, IciSpin, MinStrengthElo, MaxStrengthElo, MinStrengthElo, &StrengthElo),
    Check("UCI_ShowWDL", Other, IciCheck, false, &ShowWDL),
    // The button every GUI shows, and the lag a bot or a slow GUI keeps in reserve.
    {"Clear Hash", General, UciButton, IciButton, 0, 0, 0, nullptr, 0, ClearHashHandler},
    Spin("Move Overhead", Timing, IciSpin, 0, 5000, 10, &MoveOverhead),
    {"", "", UciEndOfTable, IciNotListed, 0, 0, 0, nullptr, 0, nullptr},
};
// With too few records the last element would be zero-filled, giving it uciType 0 (UciSpin)
// instead of the end marker, and the loops would run past the array. Too many records already fail
// to compile against the array bound.
static_assert(Options[OptionCount].uciType == UciEndOfTable && Options[OptionCount - 1].name[0] != 0,
              "every option has its record, then the end marker");

// Returns null for a type that is not a combo, so callers test the type before they index the
// result.
const char* const* ComboValues(int32_t uciType) {
  switch (uciType) {
    case UciComboWeakProbe: return WeakProbeValues;
    case UciComboTripleLoad: return LoadValues;
    case UciComboTotalLoad: return LoadValues;
    case UciComboBulkLoad: return BulkValues;
    default: return nullptr;
  }
}

namespace {

// Relies on the combo types being consecutive in the enum, 4 to 7; a new combo type has to go
// inside that range.
bool IsCombo(int32_t uciType) { return uciType >= UciComboWeakProbe && uciType <= UciComboBulkLoad; }

// Copies at most capacity - 1 characters and always ends the buffer with a zero: with capacity 8,
// a value of 10 characters keeps its first 7. The capacity must be at least 1, as capacity - 1
// would wrap around at 0.
void CopyBounded(char* buffer, size_t capacity, std::string_view value) {
  size_t kept = value.size() < capacity ? value.size() : capacity - 1;
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (kept > 0) std::memcpy(buffer, value.data(), kept);
  buffer[kept] = 0;
}

// A listing line: the names and values are short, so nothing is ever cut.
using ListingLine = LineBuilder<512>;

// The thread count starts as the processor count, and the listings say so.
int32_t ListedDefault(const OptionRecord* o) {
  // Comparing the variable rather than the name covers both thread options, whose table default of
  // 4 is never listed.
  return o->variable == &RuzivurCPUsSizings ? ProcessorCount() : o->defaultValue;
}

}  // namespace

void SetOptionDefaults() {
  for (const OptionRecord* o = Options; o->uciType != UciEndOfTable; ++o) {
    // Some options, such as EvalHash and the Clear Hash button, keep no variable here, so there is
    // nothing to set.
    if (!o->variable) continue;
    if (o->uciType == UciSpin) {
      *static_cast<int32_t*>(o->variable) = o->defaultValue;
    } else if (o->uciType == UciCheck) {
      *static_cast<uint8_t*>(o->variable) = o->defaultValue ? 1 : 0;
    } else if (o->uciType == UciString) {
      // Only the first byte is cleared, which is enough to make the text empty.
      static_cast<char*>(o->variable)[0] = 0;
    } else if (IsCombo(o->uciType)) {
      CopyBounded(static_cast<char*>(o->variable), o->capacity, ComboValues(o->uciType)[0]);
    }
  }
  // Must follow the loop, which has just stored the table's 4 in this variable through both thread
  // records.
  RuzivurCPUsSizings = ProcessorCount();
}

void ListUci() {
  SendOutput("id name %s %s\n", "Tarnwick", "K07qd x64");
  SendOutput("id author the Tarnwick developers\n");
  SendOutput("id copyright (c) the Tarnwick developers, free to use and to share\n");
  SendOutput("id dedication for everyone who plays through the night\n");
  for (const OptionRecord* o = Options; o->uciType != UciEndOfTable; ++o) {
    ListingLine line;
    // The end marker's type is -1, so the loop condition also keeps this index inside the array.
    line.Add("option name %s type %s", o->name, UciTypeNames[o->uciType]);
    switch (o->uciType) {
      case UciSpin: line.Add(" min %d max %d default %d", o->min, o->max, ListedDefault(o)); break;
      case UciCheck: line.Add(" default %s", o->defaultValue ? "true" : "false"); break;
      case UciString: line.Add(" default NULL"); break;
      case UciButton: break;
      default: {
        // The default before the values, as the protocol's grammar writes it.
        const char* const* values = ComboValues(o->uciType);
        line.Add(" default %s", values[0]);
        for (int i = 0; i < 3; ++i) line.Add(" var %s", values[i]);
      }
    }
    SendOutput("%s\n", line.text);
  }
  // In the UCI protocol this word tells the GUI that all options have been sent, so it has to come
  // last.
  SendOutput("uciok\n");
}

void ListIci() {
  SendOutput("ici-echo\n");
  SendOutput("id %s %s\n", "Tarnwick", "K07qd x64");
  for (const char* category : Categories) SendOutput("sc %s\n", category);
  for (const OptionRecord* o = Options; o->uciType != UciEndOfTable; ++o) {
    // Ponder is such a record: it appears in the uci listing only, yet SetOption still finds it.
    if (o->iciType == IciNotListed) continue;
    ListingLine line;
    line.Add("opt %s %s %s", o->name, o->category, IciTypeNames[o->iciType]);
    if (o->iciType == IciSpin || o->iciType == IciBinary) {
      line.Add(" %d %d %d", o->min, o->max, ListedDefault(o));
    } else if (o->iciType == IciCheck) {
      // Buttons, strings and directories match none of these branches, so their line ends after
      // the type name.
      line.Add(" %s", o->defaultValue ? "true" : "false");
    } else if (o->iciType >= IciComboWeakProbe) {
      // The branch is chosen by iciType but the values by uciType, so a combo record needs the
      // matching combo type in both fields; otherwise this pointer would be null or name the wrong
      // list.
      const char* const* values = ComboValues(o->uciType);
      for (int i = 0; i < 3; ++i) line.Add(" %s", values[i]);
      // The default is repeated with a star after the three values, for example "Off Load Unload
      // *Off".
      line.Add(" *%s", values[0]);
    }
    SendOutput("%s\n", line.text);
  }
  SendOutput("iciok\n");
}

namespace {


// Returns a view into the caller's characters, so it lives no longer than they do; text made only
// of blanks gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// Option names and values are not case sensitive.
bool SameText(std::string_view a, std::string_view b) {
  // Comparing the sizes first keeps strncasecmp inside both views, which need not end in a zero.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// An exact name wins; otherwise the first record where one name is a prefix of the other.
const OptionRecord* FindOption(std::string_view name) {
  // An empty name is a prefix of every name and would otherwise select the first record, Hash.
  if (name.empty()) return nullptr;
  // The exact pass has to finish before any prefix is tried: "PawnsHashOneEighth" would otherwise
  // stop at PawnsHash, which comes earlier and is a prefix of it.
  for (const OptionRecord* o = Options; o->uciType != UciEndOfTable; ++o)
    if (SameText(name, o->name)) return o;
  for (const OptionRecord* o = Options; o->uciType != UciEndOfTable; ++o) {
    std::string_view recordName(o->name);
    // Comparing only the shorter length accepts both directions: "Pawn" finds PawnsHash, the first
    // record that starts so, and "Hash Size" finds Hash.
    size_t common = name.size() < recordName.size() ? name.size() : recordName.size();
    if (SameText(name.substr(0, common), recordName.substr(0, common))) return o;
  }
  return nullptr;
}

// Decimal like atoi (blanks, a sign, digits up to the first other character), saturated.
int64_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Holding the value at 2147483648 keeps the next step within 64 bits however many digits
    // follow, and still marks it as above any int32_t. For "99999999999" the tenth digit brings it
    // to that cap and the eleventh returns it there.
    if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;
  }
  return negative ? -value : value;
}

void SetSpin(const OptionRecord* o, std::string_view valueText) {
  int64_t parsed = ParseDecimal(valueText);
  // The range is applied in 64 bits before narrowing, so an oversized number becomes the maximum
  // instead of wrapping. Text without digits parses as 0: for Hash that gives 1, the minimum.
  int32_t v = int32_t(parsed < o->min ? o->min : parsed > o->max ? o->max : parsed);
  if (o->variable) {
    int32_t* variable = static_cast<int32_t*>(o->variable);
    // An unchanged value returns before the handler, so sending the same Hash size again does not
    // trigger a resize. Options without a variable have nothing to compare with, and their handler
    // runs each time.
    if (*variable == v) {
      SendOutput("info string Optional %s allready %d\n", o->name, v);
      return;
    }
    *variable = v;
  }
  if (o->handler) {
    int32_t inForce = o->handler(v);
    // A non-zero result replaces the requested number in the reply only; this function does not
    // write it back to the variable.
    if (inForce != 0) v = inForce;
  }
  SendOutput("info string Optional %s %d\n", o->name, v);
}

void SetCheck(const OptionRecord* o, std::string_view valueText) {
  uint8_t* variable = static_cast<uint8_t*>(o->variable);
  if (!variable) return;
  bool isFalse = SameText(valueText, "false");
  bool isTrue = SameText(valueText, "true");
  if (isFalse || isTrue) {
    // True when the stored flag already equals the wanted one, for true and false alike; the
    // handler is then not run.
    if ((*variable != 0) == isTrue) {
      SendOutput("info string Optional %s allready %s\n", o->name, isTrue ? "true" : "false");
      return;
    }
    *variable = isTrue ? 1 : 0;
    if (o->handler) o->handler(isTrue ? 1 : 0);
  }
  // Also reached when the text is neither true nor false: the flag is untouched and the reply
  // shows the value still in force.
  SendOutput("info string Optional %s %s\n", o->name, *variable ? "true" : "false");
}

void SetText(const OptionRecord* o, std::string_view valueText) {
  char* buffer = static_cast<char*>(o->variable);
  if (!buffer) return;
  // A combo value in any case is stored in the listed spelling, which the handlers read.
  if (IsCombo(o->uciType)) {
    const char* const* values = ComboValues(o->uciType);
    for (int i = 0; i < 3; ++i)
      if (SameText(valueText, values[i])) valueText = values[i];
  }
  // The listings write an empty text as NULL, and GUIs send that word back.
  if (o->uciType == UciString && valueText == "NULL") valueText = {};
  // GUIs send every option again at each start: the value in force changes nothing,
  // so loaded tables stay loaded.
  const size_t kept = valueText.size() < o->capacity ? valueText.size() : o->capacity - 1;
  // The comparison uses the new text as it would be cut to fit, so an overlong path sent twice
  // counts as unchanged. It must come before the copy, which overwrites the old text.
  const bool same = std::string_view(buffer) == valueText.substr(0, kept);
  CopyBounded(buffer, o->capacity, valueText);
  SendOutput("info string Optional %s %s\n", o->name, buffer);
  // The handler gets a plain 1, not the text, and so depends on the buffer having been filled
  // already.
  if (o->handler && !same) o->handler(1);
}

}  // namespace

void SetOption(const char* rawText) {
  std::string_view text = TrimBlanks(rawText);
  // No option name in the table contains "value" in lower case, so the first match is the keyword,
  // and a folder path that contains the word stays whole.
  size_t valueAt = text.find("value");
  bool hasValue = valueAt != std::string_view::npos;
  std::string_view name = TrimBlanks(hasValue ? text.substr(0, valueAt) : text);

  const OptionRecord* o = FindOption(name);
  if (!o) {
    // The view need not end in a zero where it was trimmed, so its length is passed along.
    SendOutput("info string Optional unknown: %.*s\n", int(text.size()), text.data());
    return;
  }
  // Handled before the value test because a button is sent without a value. Its action counts as
  // done when the handler returns non-zero.
  if (o->uciType == UciButton) {
    bool worked = o->handler && o->handler(1) != 0;
    SendOutput("info string Button %s pushed, action worked %s\n", o->name, worked ? "true" : "false");
    return;
  }
  if (!hasValue) return;
  // The value starts after "value" and one separator; nothing there is an empty value.
  size_t valueStart = valueAt + 6;
  // For "Hash value 64" the keyword is at 5 and the value starts at 11, giving "64". For
  // "SyzygyPath value" the start would be 17 in a text of 16 characters, where substr would throw,
  // so the empty view is chosen instead.
  std::string_view value = valueStart < text.size() ? text.substr(valueStart) : std::string_view();

  if (o->uciType == UciSpin) {
    SetSpin(o, value);
  } else if (o->uciType == UciCheck) {
    SetCheck(o, value);
  } else {
    // Strings and combos both end here; SetText tells them apart by uciType.
    SetText(o, value);
  }
}
