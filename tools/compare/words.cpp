/*
 * Compares the words of each source element with those of its save and names the kind of change.
 * CompareWords pairs elements by index, so it first requires equal name lists, then hands changed
 * elements with no changed child to Classify. Classify tries its explanations in a fixed order,
 * and the first that fits wins. Preserved texts and entity references are counted before the names
 * are checked, so those counts are filled even when the elements differ.
 */
#include "words.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "tree.h"

namespace compare {

namespace {

// These texts are also the identity of a kind: Add and the predicates below compare them by
// content, so no two may be the same.
const char kElementsDiffer[] = "elements differ";
const char kJoinedAtMarkup[] = "words joined at inline markup";
const char kJoinedInText[] = "words joined inside a text";
const char kJoinedInside[] = "words joined: a space inside an inline element, at its edge, dropped";
const char kJoinedBetween[] = "words joined: blank text between two inline elements dropped";
const char kSplitAtMarkup[] = "words split at inline markup";
const char kSplitInText[] = "words split inside a text";
const char kSpacesMoved[] = "words joined and split";
const char kSpelledToReference[] = "spelled reference written as a reference";
const char kSpelledToCharacter[] = "spelled character reference read as its character";
const char kReferenceToText[] = "reference written as text";
const char kCharacterLost[] = "character reference lost";
const char kAbove127[] = "character above 127 changed";
const char kWordsLost[] = "words lost";
const char kWordsAdded[] = "words added";
const char kWordsDiffer[] = "words differ";

std::string Without(std::string s, char c) {
  s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

size_t Count(const std::string& s, const char* what) {
  size_t n = 0;
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

// Undoes one level of escaping. The search goes on after the kept '&', so «&amp;amp;» becomes
// «&amp;» and is not reduced again.
std::string AmpersandsPlain(std::string s) {
  for (size_t at = 0; (at = s.find("&amp;", at)) != std::string::npos; ++at) s.erase(at + 1, 4);
  return s;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The value of a character reference «#...» or «#x...» that starts at `s[at]` (the
// '#') and ends at the ';' at `end`, or 0 when it is not one.
uint32_t ReferenceValue(const std::string& s, size_t at, size_t end) {
  bool hex = at + 1 < end && (s[at + 1] == 'x' || s[at + 1] == 'X');
  size_t digits = at + (hex ? 2 : 1);
  // Eight digits at most keep the value within 32 bits in either base.
  if (end <= digits || end - digits > 8) return 0;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  // The ';' at `end` is no digit, so the first non-digit must be exactly there. In «#x41;» with at
  // 0 and end 4, digits is 2 and the value 65.
  if (s.find_first_not_of(allowed, digits) != end) return 0;
  unsigned long v = std::strtoul(s.c_str() + digits, nullptr, hex ? 16 : 10);
  return v <= 0x10FFFF ? static_cast<uint32_t>(v) : 0;
}

// Reads every «&amp;#...;» (a text that spells a character reference) as its
// character, and condenses the result as normalize-space() would.
std::string SpelledCharactersRead(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 6, "&amp;#") == 0) {
      size_t end = s.find(';', i + 6);
      // i + 5 is the '#'. «&amp;#65;» at i = 0 has its ';' at 8 and gives 'A'; a spelling without
      // a valid value is copied as it stands.
      uint32_t cp = end == std::string::npos ? 0 : ReferenceValue(s, i + 5, end);
      if (cp) {
        AppendUtf8(cp, &out);
        i = end + 1;
        continue;
      }
    }
    out += s[i++];
  }
  return Condense(out);
}

// The code point of the UTF-8 sequence that holds byte `at`, or 0.
uint32_t CodePointAt(const std::string& s, size_t at, size_t* start) {
  while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  *start = at;
  if (at >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[at]);
  // The lead byte tells how many bytes follow: C3 A9 has one, giving (3 << 6) | 0x29 = 0xE9.
  int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  uint32_t cp = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
  for (int k = 1; k <= more; ++k) {
    if (at + k >= s.size()) return 0;
    cp = (cp << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
  }
  return cp;
}

// Matches bytes in order with gaps allowed, so "ace" is part of "abcde". An empty `part` fits any
// `whole`.
bool IsSubsequence(const std::string& part, const std::string& whole) {
  size_t j = 0;
  for (size_t i = 0; i < whole.size() && j < part.size(); ++i)
    if (whole[i] == part[j]) ++j;
  return j == part.size();
}

// Names what turned the words `a` of the source into the words `b` of the save.
// Where a space of the source's words stood among the element's children.
enum class SpaceAt { kElsewhere, kInsideAChild, kBetweenTwoChildren };

// `where(i)` tells where the space at a[i] stood.
template <typename Where>
std::string Classify(const std::string& a, const std::string& b, bool mixed, Where where,
                     const std::set<uint32_t>& characterReferences) {
  if (Without(a, ' ') == Without(b, ' ')) {
    bool joined = false, split = false, elsewhere = false, inside = false;
    // Walks both texts in step. For "one two" saved as "onetwo" they part at i = 3, on a space of
    // the source: joined. The non-space bytes agree in order, so the last branch can only meet a
    // space of `b`: split.
    for (size_t i = 0, j = 0; i < a.size() || j < b.size();) {
      if (i < a.size() && j < b.size() && a[i] == b[j]) {
        ++i;
        ++j;
      } else if (i < a.size() && a[i] == ' ') {
        joined = true;
        SpaceAt at = where(i);
        elsewhere = elsewhere || at == SpaceAt::kElsewhere;
        inside = inside || at == SpaceAt::kInsideAChild;
        ++i;
      } else {
        split = true;
        ++j;
      }
    }
    // The finer names need every dropped space to stand at a child's edge or between two children.
    // If both places occur, the inside one wins.
    if (joined && !split && !elsewhere) return inside ? kJoinedInside : kJoinedBetween;
    if (joined && !split) return mixed ? kJoinedAtMarkup : kJoinedInText;
    if (split && !joined) return mixed ? kSplitAtMarkup : kSplitInText;
    return kSpacesMoved;
  }
  // A reference and its spelling swapped, with or without white space moved as well.
  if (Without(AmpersandsPlain(a), ' ') == Without(AmpersandsPlain(b), ' '))
    return Count(a, "&amp;") > Count(b, "&amp;") ? kSpelledToReference : kReferenceToText;
  if (Without(SpelledCharactersRead(a), ' ') == Without(b, ' ')) return kSpelledToCharacter;
  size_t at = Mismatch(a, b), start = 0;
  uint32_t cp = CodePointAt(a, at, &start);
  // Must come before the test for bytes above 127, which would also catch a lost reference to such
  // a character. If the source refers to U+00E9 and the save has «&amp;#» where that character
  // began, the reference became text; otherwise it counts as lost.
  if (cp && characterReferences.count(cp))
    return b.compare(start, 6, "&amp;#") == 0 ? kReferenceToText : kCharacterLost;
  if ((at < a.size() && static_cast<unsigned char>(a[at]) >= 0x80) ||
      (at < b.size() && static_cast<unsigned char>(b[at]) >= 0x80))
    return kAbove127;
  // An element whose words the save emptied ends here, since nothing is a subsequence of anything.
  if (IsSubsequence(b, a)) return kWordsLost;
  if (IsSubsequence(a, b)) return kWordsAdded;
  return kWordsDiffer;
}

// Climbs the parent indexes and puts each name in front, as in /doc/body/p.
std::string PathOf(const Words& w, size_t i) {
  std::string path;
  for (size_t at = i; at != Words::kNoParent; at = w.parents[at]) path = "/" + w.names[at] + path;
  return path;
}

// Keeps the first example of a kind and drops later ones.
void Add(std::vector<Difference>* kinds, const std::string& kind, const std::string& detail) {
  for (const Difference& d : *kinds)
    if (d.kind == kind) return;
  kinds->push_back({kind, detail});
}

std::string Detail(const std::string& path, const std::string& a, const std::string& b) {
  size_t at = Mismatch(a, b);
  return path + " source «" + Excerpt(a, at) + "» saved «" + Excerpt(b, at) + "»";
}

// Pairs entries by element index and texts by position. A source entry with no partner in the save
// is compared with empty strings, so its non-empty texts count as changed.
void ComparePreserved(const Words& source, const Words& saved, WordsChange* out) {
  std::map<size_t, const Words::Preserved*> theirs;
  for (const Words::Preserved& p : saved.preserved) theirs[p.element] = &p;
  static const std::vector<std::string> kNone;
  static const std::string kEmpty;
  for (const Words::Preserved& p : source.preserved) {
    auto found = theirs.find(p.element);
    const std::vector<std::string>& q = found == theirs.end() ? kNone : found->second->texts;
    size_t n = std::max(p.texts.size(), q.size());
    for (size_t i = 0; i < n; ++i) {
      const std::string& a = i < p.texts.size() ? p.texts[i] : kEmpty;
      const std::string& b = i < q.size() ? q[i] : kEmpty;
      if (i < p.texts.size()) ++out->preservedTexts;
      if (a == b) continue;
      ++out->preservedChanged;
      if (out->preservedExample.empty())
        out->preservedExample =
            Detail(PathOf(source, p.element) + " text " + std::to_string(i + 1), a, b);
    }
  }
}

// Compares counts per name, blind to order: source a, a, b against saved a, c leaves a at 1, b at
// 1 and c at -1, so 2 are missing.
size_t EntityReferencesMissing(const Words& source, const Words& saved) {
  std::map<std::string, long> count;
  for (const std::string& r : source.references) ++count[r];
  for (const std::string& r : saved.references) --count[r];
  size_t missing = 0;
  for (const auto& c : count)
    if (c.second > 0) missing += static_cast<size_t>(c.second);
  return missing;
}

}  // namespace

const std::vector<std::string>& WordKinds() {
  static const std::vector<std::string> kinds = {
      kJoinedAtMarkup,     kJoinedInside,    kJoinedBetween, kJoinedInText,
      kSplitAtMarkup,      kSplitInText,     kSpacesMoved,   kSpelledToReference,
      kSpelledToCharacter, kReferenceToText, kCharacterLost, kAbove127,
      kWordsLost,          kWordsAdded,      kWordsDiffer,   kElementsDiffer};
  return kinds;
}

bool LosesReference(const std::string& kind) {
  return kind == kReferenceToText || kind == kCharacterLost;
}

bool IsReferenceKind(const std::string& kind) {
  return LosesReference(kind) || kind == kSpelledToReference || kind == kSpelledToCharacter;
}

// Scans the bytes without parsing, so a match inside a comment counts too. A file that cannot be
// opened gives an empty set.
std::set<uint32_t> CharacterReferences(const std::string& path) {
  std::set<uint32_t> found;
  std::ifstream in(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 0; (at = s.find("&#", at)) != std::string::npos; ++at) {
    size_t end = s.find(';', at + 2);
    if (end == std::string::npos || end - at > 12) continue;
    if (uint32_t cp = ReferenceValue(s, at + 1, end)) found.insert(cp);
  }
  return found;
}

WordsChange CompareWords(const Words& source, const Words& saved,
                         const std::set<uint32_t>& characterReferences) {
  WordsChange out;
  ComparePreserved(source, saved, &out);
  size_t missing = EntityReferencesMissing(source, saved);
  // Everything after this block uses one index for both sides, which needs name lists equal in
  // length and order. Otherwise the first differing index is reported and no values are compared.
  if (source.names != saved.names) {
    size_t i = 0;
    while (i < source.names.size() && i < saved.names.size() && source.names[i] == saved.names[i])
      ++i;
    std::string path = i < source.names.size() ? PathOf(source, i) : PathOf(saved, i);
    Add(&out.kinds, kElementsDiffer,
        path + " source «" + (i < source.names.size() ? source.names[i] : "") + "» saved «" +
            (i < saved.names.size() ? saved.names[i] : "") + "»");
    out.referencesLost = missing;
    return out;
  }
  size_t n = source.values.size();
  std::vector<char> changed(n, 0), below(n, 0);
  for (size_t i = n; i-- > 0;) {
    changed[i] = source.values[i] != saved.values[i];
    // The parent's own change is then put down to this child, and the loop below skips the parent.
    if (changed[i] && source.parents[i] != Words::kNoParent) below[source.parents[i]] = 1;
  }
  std::vector<std::vector<size_t>> children(n);
  for (size_t i = 0; i < n; ++i)
    if (source.parents[i] != Words::kNoParent) children[source.parents[i]].push_back(i);
  size_t lost = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!changed[i] || below[i]) continue;
    ++out.elementsChanged;
    const std::string& a = source.values[i];
    const std::string& b = saved.values[i];
    // `at` and the children's spans are byte offsets in this element's value. In "one two" with
    // spans [0, 3) and [4, 7) the space at 3 is between two children; with [0, 4) and [4, 7) it is
    // the first child's last byte, so inside it.
    auto where = [&](size_t at) {
      const std::vector<size_t>& cs = children[i];
      for (size_t k = 0; k < cs.size(); ++k) {
        const std::pair<size_t, size_t>& s = source.spans[cs[k]];
        if (s.first < s.second && (at == s.first || at + 1 == s.second))
          return SpaceAt::kInsideAChild;
        if (k + 1 < cs.size() && at == s.second && at + 1 == source.spans[cs[k + 1]].first)
          return SpaceAt::kBetweenTwoChildren;
      }
      return SpaceAt::kElsewhere;
    };
    std::string kind = Classify(a, b, source.mixed[i], where, characterReferences);
    if (LosesReference(kind)) ++lost;
    Add(&out.kinds, kind, Detail(PathOf(source, i), a, b));
  }
  // One lost reference can show both as a changed element and as a missing name, so the larger
  // count is taken, not the sum.
  out.referencesLost = std::max(lost, missing);
  return out;
}

}  // namespace compare
