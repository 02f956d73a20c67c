/*
 * Decodes HTTP bodies to UTF-8 and upper-cases UTF-8 text. decode_body reads the charset parameter
 * from the Content-Type, encoding_for_label maps it to an encoding name, and decode_with picks a
 * decoder by that name, unless a byte-order mark at the start of the body decides first. UTF-8,
 * UTF-16 and x-user-defined are decoded by hand, legacy encodings through ICU, and what ICU can't
 * open or convert goes to iconv. Malformed input turns into U+FFFD instead of an error. The
 * encoding names tie both tables and the comparisons in decode_with together, so they must be
 * spelled alike.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include "shell_support/text.h"
#include "tevarion/http_client.h"

namespace tevarion::http {

namespace {

// Labels are stored in lower case because encoding_for_label lowers its key and compares exactly;
// an entry with a capital would never match.
struct Label {
  std::string_view label;
  std::string_view encoding;
};

// Every label of the WHATWG Encoding Standard and the encoding it names.
constexpr Label k_labels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso88593", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso88594", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso885910", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"csiso2022kr", "replacement"},
    {"hz-gb-2312", "replacement"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-kr", "replacement"},
    {"replacement", "replacement"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"x-user-defined", "x-user-defined"},
};

// The ICU converter closest to each legacy WHATWG encoding. GBK decodes as
// gb18030, EUC-KR as windows-949 and Big5 with the HKSCS additions, as the
// standard's decoders do.
struct Converter {
  std::string_view encoding;
  const char* icu_name;
};
// Of the names in k_labels, ISO-8859-16 has no row and goes on to iconv; UTF-8, the UTF-16 pair,
// replacement and x-user-defined are settled in decode_with before this table is searched.
constexpr Converter k_converters[] = {
    {"IBM866", "ibm-866_P100-1995"},
    {"ISO-8859-2", "ibm-912_P100-1995"},
    {"ISO-8859-3", "ibm-913_P100-2000"},
    {"ISO-8859-4", "ibm-914_P100-1995"},
    {"ISO-8859-5", "ibm-915_P100-1995"},
    {"ISO-8859-6", "ibm-1089_P100-1995"},
    {"ISO-8859-7", "ibm-9005_X110-2007"},
    {"ISO-8859-8", "ibm-5012_P100-1999"},
    {"ISO-8859-8-I", "ibm-5012_P100-1999"},
    {"ISO-8859-10", "iso-8859_10-1998"},
    {"ISO-8859-13", "ibm-921_P100-1995"},
    {"ISO-8859-14", "iso-8859_14-1998"},
    {"ISO-8859-15", "ibm-923_P100-1998"},
    {"KOI8-R", "ibm-878_P100-1996"},
    {"KOI8-U", "ibm-1168_P100-2002"},
    {"macintosh", "macos-0_2-10.2"},
    {"windows-874", "windows-874-2000"},
    {"windows-1250", "ibm-5346_P100-1998"},
    {"windows-1251", "ibm-5347_P100-1998"},
    {"windows-1252", "ibm-5348_P100-1997"},
    {"windows-1253", "ibm-5349_P100-1998"},
    {"windows-1254", "ibm-5350_P100-1998"},
    {"windows-1255", "ibm-9447_P100-2002"},
    {"windows-1256", "ibm-9448_X100-2005"},
    {"windows-1257", "ibm-9449_P100-2002"},
    {"windows-1258", "ibm-5354_P100-1998"},
    {"x-mac-cyrillic", "macos-7_3-10.2"},
    {"GBK", "gb18030"},
    {"gb18030", "gb18030"},
    {"Big5", "ibm-1375_P100-2008"},
    {"EUC-JP", "euc-jp-2007"},
    {"ISO-2022-JP", "ISO_2022,locale=ja,version=0"},
    {"Shift_JIS", "ibm-943_P15A-2003"},
    {"EUC-KR", "windows-949-2000"},
};

constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

// Writes one code point as one to four UTF-8 bytes, the lead byte carrying the top bits and each
// later byte six more: U+20AC becomes E2 82 AC. Surrogates and values above U+10FFFF aren't
// checked here; the three decoders that call it never pass them.
void append_code_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The standard's UTF-8 decoder: one U+FFFD per maximal bad subsequence.
std::string decode_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t code_point = 0;
  // Continuation bytes the current lead byte asks for; 0 means that the next byte starts a
  // character. seen counts those already read.
  int needed = 0;
  int seen = 0;
  // Range allowed for the next continuation byte. Some lead bytes narrow it, and it returns to
  // 80..BF after one byte.
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (byte <= 0x7F) {
        out += static_cast<char>(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        // C0 and C1 are left out of this range because they could encode just U+0000 to U+007F,
        // which one byte already covers.
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // After E0 a byte below A0 would spell a value under U+0800 in too many bytes; after ED a
        // byte above 9F would spell a surrogate. ED A0 80 therefore yields three U+FFFD, one for
        // each byte.
        lower = byte == 0xE0 ? 0xA0 : 0x80;
        upper = byte == 0xED ? 0x9F : 0xBF;
        needed = 2;
        code_point = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // After F0 a byte below 90 would stay under U+10000, and after F4 one above 8F would pass
        // U+10FFFF.
        lower = byte == 0xF0 ? 0x90 : 0x80;
        upper = byte == 0xF4 ? 0x8F : 0xBF;
        needed = 3;
        code_point = byte & 0x7;
      } else {
        out += k_replacement;
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The bad byte starts over.
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out += k_replacement;
      // Steps back so that the loop reads this byte again as a possible start: E2 82 41 gives one
      // U+FFFD and then "A". A lead byte has come before, so i is at least 1 and can't wrap.
      --i;
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++seen == needed) {
      append_code_point(out, code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  // Input that ends inside a character gives one U+FFFD, however many of its bytes were there.
  if (needed != 0)
    out += k_replacement;
  return out;
}

std::string decode_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  std::optional<char16_t> lead;
  std::size_t i = 0;
  // Written as i + 1 < size, since size - 1 would wrap for an empty input. An odd last byte is
  // left for the check after the loop.
  for (; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    auto unit = static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    if (lead) {
      char16_t high = *lead;
      lead.reset();
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // Each half brings ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        append_code_point(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // The waiting surrogate had no partner. The current unit isn't used up by that and goes
      // through the checks below, where it may be a new high surrogate.
      out += k_replacement;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead = unit;
      continue;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += k_replacement;
      continue;
    }
    append_code_point(out, unit);
  }
  // A waiting surrogate and an odd byte at the end share one U+FFFD.
  if (lead || i < bytes.size())
    out += k_replacement;
  return out;
}

// Bytes under 80 stay ASCII, and 80..FF move to the private-use range U+F780..U+F7FF, so the byte
// can be read back from the text: FF becomes U+F7FF.
std::string decode_user_defined(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    append_code_point(out, byte < 0x80 ? byte : 0xF780 + byte - 0x80);
  }
  return out;
}

// ICU's own substitute is U+001A for some code pages; the standard wants
// U+FFFD everywhere.
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error) {
  // Reasons beyond UCNV_IRREGULAR announce a reset, close or clone of the converter; no input is
  // at fault, so there is nothing to replace.
  if (reason > UCNV_IRREGULAR)
    return;
  static const UChar replacement = 0xFFFD;
  *error = U_ZERO_ERROR;
  // The error was cleared above because it arrives holding the fault being handled: ICU calls do
  // nothing when handed a failure, and leaving it set would stop the conversion.
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Returns nothing when ICU lacks the converter or the conversion breaks off; decode_with then
// turns to iconv. Bad bytes alone don't lead there, since the callback replaces them.
std::optional<std::string> decode_icu(const char* icu_name, std::string_view bytes) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(icu_name, &error);
  if (U_FAILURE(error))
    return std::nullopt;
  // Closes the converter on every path out from here on.
  std::unique_ptr<UConverter, void (*)(UConverter*)> owner(converter, ucnv_close);
  ucnv_setToUCallBack(converter, substitute_replacement, nullptr, nullptr, nullptr, &error);
  if (U_FAILURE(error))
    return std::nullopt;
  std::u16string text;
  std::array<UChar, 4096> buffer{};
  const char* source = bytes.data();
  const char* source_end = bytes.data() + bytes.size();
  for (;;) {
    UChar* target = buffer.data();
    // An overflow from the last round counts as a failure and would make the next call return at
    // once.
    error = U_ZERO_ERROR;
    // source moves forward with each call, so a round goes on where the last one stopped. The
    // flush argument is true because the whole body is present: a character cut off at the end is
    // reported to the callback and not held back for more input.
    ucnv_toUnicode(converter, &target, buffer.data() + buffer.size(), &source, source_end, nullptr,
                   true, &error);
    text.append(buffer.data(), target);
    if (error == U_BUFFER_OVERFLOW_ERROR)
      continue;
    if (U_FAILURE(error))
      return std::nullopt;
    break;
  }
  std::string out;
  // This constructor borrows the buffer of text without copying; false says that no terminating
  // NUL is promised.
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

// For what this ICU lacks (ISO-8859-16): the C library's converter, one
// U+FFFD per byte it refuses.
std::string decode_iconv(std::string_view encoding, std::string_view bytes) {
  std::string name(encoding);
  // A name the C library doesn't know leads to decoding as UTF-8, the last resort of the chain.
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  // iconv_open's documented failure value.
  if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
    return decode_utf8(bytes);
  std::string out;
  std::array<char, 4096> buffer{};
  auto* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    char* target = buffer.data();
    std::size_t target_left = buffer.size();
    std::size_t done = iconv(cd, &in, &in_left, &target, &target_left);
    out.append(buffer.data(), target);
    // E2BIG means just a full buffer, and the next round continues with an empty one. For other
    // errors the byte at in is skipped, so the loop moves on. What was converted before the error
    // has already been appended.
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += k_replacement;
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\f\r";
  auto start = text.find_first_not_of(blanks);
  // Blank or empty text ends here; the subtraction below needs a character that isn't blank.
  if (start == std::string_view::npos)
    return {};
  auto end = text.find_last_not_of(blanks);
  return text.substr(start, end - start + 1);
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower;
}

// The `charset` parameter of a Content-Type value, unquoted.
std::optional<std::string> charset_of(std::string_view content_type) {
  constexpr auto npos = std::string_view::npos;
  // Begins at the first ';', which skips the media type. At the top of each round i stands on a
  // ';' or is npos.
  std::size_t i = content_type.find(';');
  while (i != npos && i < content_type.size()) {
    ++i; // past the ';'
    std::size_t name_start = i;
    while (i < content_type.size() && content_type[i] != '=' && content_type[i] != ';')
      ++i;
    std::string name = ascii_lower(trim(content_type.substr(name_start, i - name_start)));
    if (i >= content_type.size())
      break;
    if (content_type[i] == ';')
      continue;
    ++i; // past the '='
    while (i < content_type.size() && (content_type[i] == ' ' || content_type[i] == '\t'))
      ++i;
    std::string value;
    if (i < content_type.size() && content_type[i] == '"') {
      // Inside quotes a ';' belongs to the value, and a backslash makes the next character
      // literal, so "utf\-8" reads as utf-8.
      for (++i; i < content_type.size() && content_type[i] != '"'; ++i) {
        if (content_type[i] == '\\' && i + 1 < content_type.size())
          ++i;
        value += content_type[i];
      }
      // Anything between the closing quote and the next ';' is skipped; an unclosed quote ends the
      // search with npos.
      i = content_type.find(';', i);
    } else {
      std::size_t end = content_type.find(';', i);
      value = std::string(trim(content_type.substr(i, end == npos ? npos : end - i)));
      i = end;
    }
    // The first charset wins, even when its value is empty or unknown; encoding_of then falls back
    // to UTF-8.
    if (name == "charset")
      return value;
  }
  return std::nullopt;
}

} // namespace

// Blanks around the label and its case don't count: " Latin1 " gives windows-1252. The view
// returned points into the constant table, so it stays valid after the call.
std::optional<std::string_view> encoding_for_label(std::string_view label) {
  std::string key = ascii_lower(trim(label));
  for (const auto& entry : k_labels) {
    if (entry.label == key)
      return entry.encoding;
  }
  return std::nullopt;
}

std::string decode_with(std::string_view encoding, std::string_view bytes) {
  // A byte-order mark overrides the label and is dropped.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return decode_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFE\xFF"))
    return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFF\xFE"))
    return decode_utf16(bytes.substr(2), false);
  if (encoding == "UTF-8")
    return decode_utf8(bytes);
  if (encoding == "UTF-16BE")
    return decode_utf16(bytes, true);
  if (encoding == "UTF-16LE")
    return decode_utf16(bytes, false);
  // The encodings behind this name aren't decoded at all: a body with content becomes a single
  // U+FFFD.
  if (encoding == "replacement")
    return bytes.empty() ? std::string() : std::string(k_replacement);
  if (encoding == "x-user-defined")
    return decode_user_defined(bytes);
  for (const auto& converter : k_converters) {
    if (converter.encoding != encoding)
      continue;
    if (auto decoded = decode_icu(converter.icu_name, bytes))
      return *decoded;
    break;
  }
  return decode_iconv(encoding, bytes);
}

namespace {

std::string_view encoding_of(std::string_view content_type) {
  if (auto charset = charset_of(content_type)) {
    if (auto named = encoding_for_label(*charset))
      return *named;
  }
  return "UTF-8";
}

} // namespace

std::string decode_body(std::string_view bytes, std::string_view content_type) {
  return decode_with(encoding_of(content_type), bytes);
}

// Hands back the same buffer when the body is UTF-8 and already valid, and otherwise takes the
// same route as the overload above.
std::string decode_body(std::string&& bytes, std::string_view content_type) {
  const bool utf8_mark = bytes.starts_with("\xEF\xBB\xBF");
  // A UTF-16 mark overrides a UTF-8 label in decode_with, so such a body mustn't take the short
  // way.
  const bool utf16_mark = bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE");
  if (!utf16_mark && (utf8_mark || encoding_of(content_type) == "UTF-8")) {
    // Invalid bytes need the decoder to put U+FFFD in their place, so this check decides whether
    // the bytes can stay as they are.
    if (shell::support::is_utf8(std::string_view(bytes).substr(utf8_mark ? 3 : 0))) {
      if (utf8_mark)
        bytes.erase(0, 3);
      return std::move(bytes);
    }
  }
  std::string decoded = decode_with(encoding_of(content_type), bytes);
  // Gives up the input's memory before the return, where clear() would usually keep the capacity.
  // It must come after the decoding, which reads these bytes.
  std::string().swap(bytes);
  return decoded;
}

// Uses Unicode's full mapping, so the length may change: "ß" becomes "SS". The root locale keeps
// the result free of language rules such as the Turkish dotted I.
std::string to_upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

} // namespace tevarion::http
