// One file through both readers and a save: the record that the summary counts.
#ifndef KELP_TOOLS_COMPARE_CHECK_H_
#define KELP_TOOLS_COMPARE_CHECK_H_

#include <string>
#include <vector>

namespace compare {

// The fields of one record, a line of tab-separated fields in this order. A field
// that does not apply is "-".
enum Field {
  kPackage,
  kPath,
  kSource,       // "well-formed" or "not well-formed" (by libxml2)
  kSourceError,  // libxml2's message
  kSourceKind,   // the message without names, for counting
  kLoad,         // "loaded", "failed", or "crashed" when the check died
  kLoadError,    // Kelp's message, row and column
  kTree,         // "same" or the kind of the first difference from libxml2's tree
  kTreeDetail,
  kSaved,  // the saved text: "well-formed", "not well-formed" or "not saved"
  kSavedError,
  kSavedKind,
  kReload,  // Kelp's load of the saved text against the first load: "same" or a kind
  kReloadDetail,
  kMeaning,  // libxml2's tree of the saved text against that of the source
  kMeaningDetail,
  kNormalised,  // the normalisations the tree comparison needed, comma-separated
  // The words of a well-formed source (words.h), libxml2's reading of it against its
  // reading of Kelp's default save: "same" or the kinds of change, then how many
  // references of the source the save lost, and how many texts under
  // xml:space="preserve" it changed, "changed/texts".
  kWords,
  kWordsDetail,
  kReferencesLost,
  kPreserved,
  kPreservedDetail,
  // "yes" when the source has a DTD or a legacy encoding and text that spells a
  // reference, where a save cannot tell the spelled form from a kept reference.
  kAmbiguous,
  // The same for pugixml's default load and save of a well-formed source.
  kPugiLoad,  // "loaded" or "failed"
  kPugiLoadError,
  kPugiSaved,  // "well-formed", "not well-formed" or "not saved"
  kPugiSavedError,
  kPugiWords,
  kPugiWordsDetail,
  kPugiReferencesLost,
  kPugiPreserved,
  kPugiPreservedDetail,
  // The same for Kelp's default save of a load that keeps white space.
  kKeepLoad,
  kKeepLoadError,
  kKeepSaved,
  kKeepSavedError,
  kKeepWords,
  kKeepWordsDetail,
  kKeepReferencesLost,
  kKeepPreserved,
  kKeepPreservedDetail,
  kFieldCount
};

using Record = std::vector<std::string>;

// Separates the kinds of difference in kTree, kReload and kMeaning, and their details.
const char kSeparator = '\x1F';

// Checks one file, saving Kelp's copy at `savePath`, and pugixml's and that of Kelp's
// load that keeps white space beside it.
Record CheckFile(const std::string& package, const std::string& path, const std::string& savePath);

// A record for a file whose check did not finish (`why` says how it ended).
Record CrashRecord(const std::string& package, const std::string& path, const std::string& why);

std::string FormatRecord(const Record& r);
bool ParseRecord(const std::string& line, Record* r);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_CHECK_H_
