/*
 * Functions with the library's signatures note their arguments in the global Fake and take their
 * answers from its fields, so a test sets answers before the engine runs and reads the calls
 * afterwards. FakeFunctions gathers them into one function table. SetUp first saves the engine's
 * globals, then resets Fake and puts that table into Yorvex, through which the engine reaches the
 * fakes. TearDown writes the saved values back, so it needs a SetUp before it. The version and
 * text queries leave no trace in the call list.
 */
#include "tablebase/fake_library.h"

#include <algorithm>
#include <cstring>

#include "eval/tablebase_hook.h"
#include "tablebase/binding.h"
#include "tablebase/options.h"
#include "tablebase/probe.h"
#include "tables/memory.h"

FakeLibrary Fake;

int FakeLibrary::Count(const std::string& name) const {
  int n = 0;
  for (const FakeCall& c : calls) n += c.name == name;
  return n;
}

// Names come in call order with repeats kept, so comparing the whole list also catches a surplus
// call or a wrong order.
std::vector<std::string> FakeLibrary::Names() const {
  std::vector<std::string> names;
  for (const FakeCall& c : calls) names.push_back(c.name);
  return names;
}

namespace {

// Text and record bytes are copied at the time of the call, so later writes to the caller's
// buffers don't change what was noted. A record passed here must have YorvexRecordBytes readable
// bytes; without one the noted record stays empty.
void Record(const char* name, const char* text = nullptr, int32_t value = 0, const uint8_t* record = nullptr) {
  FakeCall call;
  call.name = name;
  if (text) call.text = text;
  call.value = value;
  if (record) call.record.assign(record, record + YorvexRecordBytes);
  Fake.calls.push_back(call);
}

void StartUp(int32_t mode) { Record("YorvexBaseLibStartUp", nullptr, mode); }
void Exit() { Record("YorvexBaseLibExit"); }
void Version(char* text) { std::strcpy(text, "fake"); }
void SetBackground(int32_t on) { Record("SetLoadOnWeakProbeBackGround", nullptr, on); }
void Allow() { Record("AllowBackGroundLoader"); }
void Pause() { Record("PauseBackGroundLoader"); }
// Fake.loadAnswer is shared with RegisterTotal. Besides a table count it can hold a code such as
// YorvexNoSuchFolder.
int32_t LoadTriple(const char* folder) {
  Record("LoadTripleBases", folder);
  return Fake.loadAnswer;
}
void UnloadTriple() { Record("UnLoadTripleBases"); }
int32_t MaxPieces() {
  Record("GetMaximumTriplePieces");
  return Fake.maxPieces;
}
int32_t TripleCache(int32_t mb) {
  Record("SetCacheTripleBase", nullptr, mb);
  return Fake.cacheAnswer;
}
int32_t RegisterTotal(const char* folder) {
  Record("RegisterTotalBases", folder);
  return Fake.loadAnswer;
}
void DeregisterTotal() { Record("DeRegisterTotalBases"); }
int32_t TotalCache(int32_t mb) {
  Record("SetCacheTotalBase", nullptr, mb);
  return Fake.cacheAnswer;
}
void BulkLoad(const char* place) { Record("YorvexLibBulkLoadDirectory", place); }
void BulkDetach(const char* place) { Record("YorvexLibBulkDetachDirectory", place); }
void BulkFile(const char* file) { Record("BulkFile", file); }
int32_t HasTotal(const uint8_t* record) {
  Record("HAS_TotalBase", nullptr, 0, record);
  return Fake.covers ? Fake.covers(record) : 1;
}
int32_t HasTriple(const uint8_t* record) {
  Record("HAS_TripleBase", nullptr, 0, record);
  return Fake.covers ? Fake.covers(record) : 1;
}
uint8_t TripleScore(uint8_t* record, int32_t* result, uint8_t mode) {
  // The call is noted before the node count is written, so the noted record shows what the caller
  // passed in.
  Record("YorvexTripleLibScore", nullptr, mode, record);
  record[YorvexNodeCount] = Fake.tripleNodes;
  // On failure the result is left untouched, so a caller that reads it anyway sees its own earlier
  // value.
  if (Fake.tripleSucceeds) *result = Fake.tripleResult;
  return Fake.tripleSucceeds;
}
uint8_t TotalScore(uint8_t* record, uint8_t* result, int32_t mode) {
  Record("YorvexTotalLibScore", nullptr, mode, record);
  if (!Fake.totalSequence.empty()) {
    // Record has already counted this call, hence the minus one. With the sequence {2, 0, 1} the
    // calls answer 2, failure, 1, and then 1 again for every further call. Clearing Fake.calls
    // starts the sequence over.
    const size_t call = size_t(Fake.Count("YorvexTotalLibScore")) - 1;
    const uint8_t answer = Fake.totalSequence[std::min(call, Fake.totalSequence.size() - 1)];
    if (answer) *result = answer;
    return answer != 0;
  }
  if (Fake.totalSucceeds) *result = Fake.totalResult;
  return Fake.totalSucceeds;
}
void ResetCounters() { Record("ResetTripleCounters"); }
void Text(char* text, int32_t size) {
  if (size > 0) text[0] = 0;
}

YorvexFunctions FakeFunctions() {
  // Value initialisation leaves any entry not assigned below null.
  YorvexFunctions f{};
  f.YorvexBaseLibStartUp = StartUp;
  f.YorvexBaseLibExit = Exit;
  f.GetYorvexBaseLibraryVersion = Version;
  f.SetLoadOnWeakProbeBackGround = SetBackground;
  f.AllowBackGroundLoader = Allow;
  f.PauseBackGroundLoader = Pause;
  f.LoadTripleBases = LoadTriple;
  // Both ways of loading a folder share one function, so they are noted under the same name
  // whichever the engine uses. The total tables do likewise.
  f.LoadYorvexTripleBasesInDirectory = LoadTriple;
  f.UnLoadTripleBases = UnloadTriple;
  f.GetMaximumTriplePieces = MaxPieces;
  f.SetCacheTripleBase = TripleCache;
  f.RegisterTotalBases = RegisterTotal;
  f.RegisterYorvexTotalBasesInDirectory = RegisterTotal;
  f.DeRegisterTotalBases = DeregisterTotal;
  f.SetCacheTotalBase = TotalCache;
  f.YorvexLibBulkLoadDirectory = BulkLoad;
  f.YorvexLibBulkDetachDirectory = BulkDetach;
  // Loading and detaching a single file are both noted as "BulkFile", so the call list can't tell
  // them apart.
  f.YorvexLibBulkLoadFile = BulkFile;
  f.YorvexLibBulkDetachFile = BulkFile;
  f.HAS_TotalBase = HasTotal;
  f.HAS_TripleBase = HasTriple;
  f.YorvexTripleLibScore = TripleScore;
  f.YorvexTotalLibScore = TotalScore;
  f.ResetTripleCounters = ResetCounters;
  f.SendTripleCounters = Text;
  f.TotalBase_FileNames = Text;
  f.TripleBase_FileNames = Text;
  f.FilesInfo_TotalBase = Text;
  f.FilesInfo_TripleBase = Text;
  return f;
}

}  // namespace

// SetUp fills this by position, so a member added or moved here needs the same change in the
// initialiser there.
struct FakeLibraryTest::Saved {
  YorvexFunctions functions;
  uint8_t bound, triples, totals, tripleState, totalState, bulkState, background;
  int32_t maxPieces;
  uint64_t* cacheTable;
  uint64_t cacheMask;
  uint64_t cacheEntries;
  // SetUp saves the hook but doesn't replace it; a test that installs its own has it undone by
  // TearDown.
  bool (*hook)(Position*, int32_t*, bool, bool);
  char tripleFolder[FolderBufferSize], totalFolder[FolderBufferSize], places[FolderBufferSize];
  char loadTriple[ComboBufferSize], loadTotal[ComboBufferSize], bulk[ComboBufferSize], weak[ComboBufferSize];
};

void FakeLibraryTest::SetUp() {
  saved_ = new Saved{Yorvex, LibraryBound, TriplesLoaded, TotalsLoaded, TripleLoadState,
                     TotalLoadState, BulkState, BackgroundWhilePondering, MaxTriplePieces,
                     TripleCacheTable, TripleCacheMask, TripleCacheEntries, TripleProbeHook, {}, {}, {}, {}, {}, {}, {}};
  // Arrays can't be initialised from other arrays, so they start empty above and are copied here.
  // SetUp doesn't change the folder and combo buffers themselves: a test that depends on their
  // text must set it.
  std::memcpy(saved_->tripleFolder, TripleRootFolder, FolderBufferSize);
  std::memcpy(saved_->totalFolder, TotalRootFolder, FolderBufferSize);
  std::memcpy(saved_->places, BulkLoadPlaces, FolderBufferSize);
  std::memcpy(saved_->loadTriple, ::LoadTripleBases, ComboBufferSize);
  std::memcpy(saved_->loadTotal, LoadTotalBases, ComboBufferSize);
  std::memcpy(saved_->bulk, TripleBulkLoad, ComboBufferSize);
  std::memcpy(saved_->weak, LoadOnWeakProbe, ComboBufferSize);

  Fake = FakeLibrary{};
  Yorvex = FakeFunctions();
  LibraryBound = 1;
  TriplesLoaded = TotalsLoaded = 0;
  TripleLoadState = TotalLoadState = BulkState = 0;
  BackgroundWhilePondering = 1;
  MaxTriplePieces = 0;
  // The mask below works only for a power of two: 1024 entries give the mask 1023. The global
  // table points into this vector, so it must not be resized during a test.
  cache_.assign(1 << 10, 0);
  TripleCacheTable = cache_.data();
  TripleCacheMask = cache_.size() - 1;
  TripleCacheEntries = cache_.size();
}

// Fake keeps its answers and noted calls, so a test can still check that nothing more was called.
// The saved globals are untouched and TearDown works as usual.
void FakeLibraryTest::Unbind() {
  Yorvex = YorvexFunctions{};
  LibraryBound = 0;
}

void FakeLibraryTest::TearDown() {
  Yorvex = saved_->functions;
  LibraryBound = saved_->bound;
  TriplesLoaded = saved_->triples;
  TotalsLoaded = saved_->totals;
  TripleLoadState = saved_->tripleState;
  TotalLoadState = saved_->totalState;
  BulkState = saved_->bulkState;
  BackgroundWhilePondering = saved_->background;
  MaxTriplePieces = saved_->maxPieces;
  // This happens while cache_ still exists, so the global never points at freed memory.
  TripleCacheTable = saved_->cacheTable;
  TripleCacheMask = saved_->cacheMask;
  TripleCacheEntries = saved_->cacheEntries;
  TripleProbeHook = saved_->hook;
  std::memcpy(TripleRootFolder, saved_->tripleFolder, FolderBufferSize);
  std::memcpy(TotalRootFolder, saved_->totalFolder, FolderBufferSize);
  std::memcpy(BulkLoadPlaces, saved_->places, FolderBufferSize);
  std::memcpy(::LoadTripleBases, saved_->loadTriple, ComboBufferSize);
  std::memcpy(LoadTotalBases, saved_->loadTotal, ComboBufferSize);
  std::memcpy(TripleBulkLoad, saved_->bulk, ComboBufferSize);
  std::memcpy(LoadOnWeakProbe, saved_->weak, ComboBufferSize);
  delete saved_;
  saved_ = nullptr;
}
