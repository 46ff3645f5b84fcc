#include "country_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace maradune::analyzer {
namespace {

using enum CheckOutcome;

// The valid vectors are published examples or were confirmed by an
// independent implementation (python-stdnum) wherever its rule and ours
// coincide; the rest follow from the rules. The Python oracle test repeats
// the comparison on random numbers.

// One check function with its table of (text, expected outcome) cases.
struct CheckTable {
  const char* name;
  Validator check;
  std::vector<std::pair<std::string, CheckOutcome>> cases;
};

void run(const CheckTable& table) {
  for (const auto& [text, expected] : table.cases) {
    EXPECT_EQ(table.check(text), expected) << table.name << "(\"" << text << "\")";
  }
}

TEST(WeightedDigitChecksTest, CountsAndCheckDigits) {
  const CheckTable tables[] = {
      {"check_cz_birth_number",
       check_cz_birth_number,
       {
           {"736028/5163", kValid},  // 7360285163 = 11 * 669116833
           {"7360285163", kValid},
           {"0000000000", kValid},
           {"736028/5164", kInvalid},
           // 780123354 mod 11 = 10 and a tenth digit 0.
           {"780123/3540", kValid},
           {"780123/3541", kInvalid},
           {"780123354", kUndetermined},  // nine digits: no check digit
           {"000000000", kUndetermined},
           {"000000/000", kUndetermined},
           // 100000009 mod 11 = 10: only a tenth digit 0 passes.
           {"100000/0090", kValid},
           {"1000000091", kInvalid},
           {"1000000099", kInvalid},
           {"78012335", kInvalid},
           {"78012335400", kInvalid},
       }},
      {"check_kr_rrn",
       check_kr_rrn,
       {
           // Weighted remainders 1, 0 and 10 need check digits 0, 1 and 1.
           {"800101-1000040", kValid},
           {"8001011000040", kValid},
           {"800101-1000041", kInvalid},
           {"800101-1000061", kValid},
           {"800101-1000060", kInvalid},
           {"800101-1000081", kValid},
           {"800101-1000080", kInvalid},
           {"800101-100004", kInvalid},
           {"800101-10000400", kInvalid},
       }},
      {"check_de_tax_id",
       check_de_tax_id,
       {
           {"86095742719", kValid},
           {"47 036 892 816", kValid},
           {"65929970489", kValid},
           {"86095742718", kInvalid},
           // Expected check value 10 becomes 0.
           {"10000000000", kValid},
           {"10000000001", kInvalid},
           {"8609574271", kInvalid},
           {"860957427190", kInvalid},
       }},
      {"check_ru_snils",
       check_ru_snils,
       {
           // 9*1+8*1+7*2+6*2+5*3+4*3+3*4+2*4+1*5 = 95.
           {"112-233-445 95", kValid},
           {"11223344595", kValid},
           {"112-233-445 94", kInvalid},
           // Sum 100 (counts as 0) and sum 101 (remainder 0) need 00.
           {"000-029-999 00", kValid},
           {"000-029-999 99", kInvalid},
           {"000-038-999 00", kValid},
           {"000-038-999 01", kInvalid},
           {"112-233-445 9", kInvalid},
       }},
      {"check_pt_nif",
       check_pt_nif,
       {
           // 9+16+21+24+25+24+21+16 = 156, 156 mod 11 = 2, check 9.
           {"123456789", kValid},
           {"123 456 789", kValid},
           {"501964843", kValid},
           {"123456788", kInvalid},
           {"100000070", kValid},  // remainder 1: check 0
           {"100000071", kInvalid},
           {"100000010", kValid},  // remainder 0: check 0
           {"12345678", kInvalid},
           {"1234567890", kInvalid},
       }},
      {"check_be_nrn",
       check_be_nrn,
       {
           // 97 - (850730033 mod 97) = 28.
           {"85.07.30-033.28", kValid},
           {"85073003328", kValid},
           {"85.07.30-033.29", kInvalid},
           // Born from 2000: 97 - (2170730033 mod 97) = 84.
           {"17.07.30-033.84", kValid},
           {"17.07.30-033.55", kValid},  // also passes the plain rule
           // A number divisible by 97 needs 97, never 00.
           {"097000000 97", kValid},
           {"097000000 00", kInvalid},
           {"85.07.30-033.2", kInvalid},
       }},
      {"check_tr_tckn",
       check_tr_tckn,
       {
           {"10000000146", kValid},
           {"12345678950", kValid},
           {"10000000147", kInvalid},
           {"10000000156", kInvalid},
           // 7*1 - 36 = -29 wraps to 1.
           {"19090909018", kValid},
           // Right check digits, but a first digit 0.
           {"01234567840", kInvalid},
           {"1000000014", kInvalid},
           {"100000001460", kInvalid},
       }},
      {"check_nl_bsn",
       check_nl_bsn,
       {
           {"111222333", kValid},
           {"1112.22.333", kValid},
           {"123456782", kValid},
           {"012345672", kValid},  // leading 0 allowed
           {"000000000", kValid},
           {"111222334", kInvalid},
           {"11122233", kInvalid},
           {"1112223330", kInvalid},
       }},
      {"check_br_cnpj",
       check_br_cnpj,
       {
           {"11.222.333/0001-81", kValid},
           {"11222333000181", kValid},
           {"11.222.333/0001-82", kInvalid},
           {"11.222.333/0001-91", kInvalid},
           // Arithmetically right, but one repeated digit.
           {"00.000.000/0000-00", kInvalid},
           {"11.222.333/0001-8", kInvalid},
           {"11.222.333/0001-810", kInvalid},
       }},
      {"check_br_cpf",
       check_br_cpf,
       {
           {"111.444.777-35", kValid},
           {"11144477735", kValid},
           {"529.982.247-25", kValid},
           {"111.444.777-36", kInvalid},
           {"111.444.777-45", kInvalid},
           // Arithmetically right, but one repeated digit.
           {"111.111.111-11", kInvalid},
           {"000.000.000-00", kInvalid},
           {"111.444.777-3", kInvalid},
       }},
      {"check_au_medicare",
       check_au_medicare,
       {
           // 2+3+14+27+4+15+42+63 = 170: ninth digit 0; the tenth is free.
           {"2123 45670 1", kValid},
           {"2123 45670 9", kValid},
           {"2428 77813 2", kValid},
           {"2123 45671 1", kInvalid},
           // Right ninth digit, but first digit outside 2-6.
           {"1123 45679 1", kInvalid},
           {"7123 45675 1", kInvalid},
           {"9123 45677 1", kInvalid},
           {"2123 45670", kInvalid},
           {"2123 45670 11", kInvalid},
       }},
      {"check_au_acn",
       check_au_acn,
       {
           {"000 000 019", kValid},
           {"004 085 616", kValid},
           {"010 499 966", kValid},
           {"005 999 977", kValid},
           {"004 085 617", kInvalid},
           {"100 000 020", kValid},  // sum 10: check 0
           {"100 000 021", kInvalid},
           {"00 000 019", kInvalid},
       }},
      {"check_au_tfn",
       check_au_tfn,
       {
           // 1+8+9+28+25+48+42+72+20 = 253 = 23 * 11.
           {"123 456 782", kValid},
           {"876 543 210", kValid},
           {"123 456 783", kInvalid},
           {"12 345 678", kInvalid},
           {"1234 567 820", kInvalid},
       }},
      {"check_au_abn",
       check_au_abn,
       {
           {"51 824 753 556", kValid},
           {"53 004 085 616", kValid},
           {"51 824 753 557", kInvalid},
           // First digit 0 weighs as 255: 2550 + 15*6 + 17*7 = 2759 = 89 * 31 ...
           {"00 000 000 670", kValid},
           // ... so one that passes with -1 in its place (-10 + 17*1 + 19*9 = 178
           // = 89 * 2) fails: 2738 is not a multiple of 89.
           {"00 000 000 019", kInvalid},
           {"51 824 753 55", kInvalid},
       }},
      {"check_pl_pesel",
       check_pl_pesel,
       {
           {"44051401359", kValid},
           {"02070803628", kValid},
           {"44051401358", kInvalid},
           {"10000000030", kValid},  // sum 10: check 0
           {"10000000031", kInvalid},
           // The birth date is not examined: month 99.
           {"44991401350", kValid},
           {"4405140135", kInvalid},
           {"440514013590", kInvalid},
       }},
  };
  for (const CheckTable& table : tables) run(table);
}

TEST(LuhnChecksTest, CountsAndSums) {
  const CheckTable tables[] = {
      {"check_za_id",
       check_za_id,
       {
           {"8001015009087", kValid},
           {"800101 5009 087", kValid},
           {"8001015009088", kInvalid},
           {std::string(12, '0'), kInvalid},
           {std::string(13, '0'), kValid},
           {std::string(14, '0'), kInvalid},
       }},
      {"check_ca_sin",
       check_ca_sin,
       {
           {"046 454 286", kValid},
           {"046-454-286", kValid},
           {"046 454 287", kInvalid},
           {std::string(8, '0'), kInvalid},
           {std::string(9, '0'), kValid},
           {std::string(10, '0'), kInvalid},
       }},
      {"check_se_personnummer",
       check_se_personnummer,
       {
           {"811218-9876", kValid},
           {"811218+9876", kValid},
           {"8112189876", kValid},
           // The century digits are not examined.
           {"19811218-9876", kValid},
           {"20811218-9876", kValid},
           {"99811218-9876", kValid},
           {"811218-9875", kInvalid},
           {"19811218-9875", kInvalid},
           {"1811218-9876", kInvalid},    // 11 digits
           {"119811218-9876", kInvalid},  // 13 digits
       }},
      {"check_it_vat",
       check_it_vat,
       {
           {"07643520567", kValid},
           {"00743110157", kValid},
           {"IT 07643520567", kValid},
           {"07643520568", kInvalid},
           {"0764352056", kInvalid},
           {"076435205670", kInvalid},
       }},
  };
  for (const CheckTable& table : tables) run(table);
}

TEST(AlphanumericChecksTest, LetterCodesAndCheckCharacters) {
  const CheckTable tables[] = {
      {"check_tw_national_id",
       check_tw_national_id,
       {
           // A = 10: 1 + 0*9 + 8*1+7*2+6*3+5*4+4*5+3*6+2*7+8+9 = 130.
           {"A123456789", kValid},
           {"a123456789", kValid},
           {"A 123-456-789", kValid},
           {"F131104093", kValid},
           {"I123456781", kValid},  // I = 34
           {"O123456782", kValid},  // O = 35
           {"A123456788", kInvalid},
           {"AB23456789", kInvalid},
           {"1123456789", kInvalid},
           {"A12345678", kInvalid},
           {"A1234567890", kInvalid},
       }},
      {"check_cn_ric",
       check_cn_ric,
       {
           {"11010519491231002X", kValid},
           {"11010519491231002x", kValid},
           {"110105 19491231 002X", kValid},
           {"440524188001010014", kValid},
           {"110105194912310021", kInvalid},
           {"440524188001010015", kInvalid},
           {"1101051949123100X2", kInvalid},
           {"A10105194912310021", kInvalid},
           {"11010519491231002", kInvalid},
           {"11010519491231002XX", kInvalid},
       }},
      {"check_fi_hetu",
       check_fi_hetu,
       {
           // (1000 * 131052 + 308) mod 31 = 25: "T".
           {"131052-308T", kValid},
           {"131052-308t", kValid},
           {"131052+308T", kValid},
           {"131052A308T", kValid},
           {"131052a308T", kValid},
           {"131052-308U", kInvalid},
           {"131052B308T", kInvalid},
           {"131052Y308T", kInvalid},
           {"131052 308T", kInvalid},
           // Unicode white space is trimmed at both ends, nowhere else.
           {" \t131052-308T\n", kValid},
           {"\xC2\xA0" "131052-308T" "\xE3\x80\x80", kValid},
           {"\xE2\x80\x83" "131052-308T" "\xE2\x80\xA9", kValid},
           {"131052-\xC2\xA0" "308T", kInvalid},
           {"\xE2\x80\x8B" "131052-308T", kInvalid},  // zero-width space is not white space
           // One leading "+" per number part is skipped.
           {"+10101-123N", kValid},
           {"010101-123N", kValid},
           {"010101-+23E", kValid},
           {"++0101-123N", kInvalid},
           {"01+101-123N", kInvalid},
           {"010101-1+3N", kInvalid},
           // Length counts characters after trimming.
           {"131052-308", kInvalid},
           {"131052-308TT", kInvalid},
           {"1310\xEF\xBC\x95" "2-308T", kInvalid},  // fullwidth 5
           {"131052-308\xC3\x9E", kInvalid},
           {"131052-3O8T", kInvalid},
           {"", kInvalid},
       }},
  };
  for (const CheckTable& table : tables) run(table);
}

TEST(VerhoeffCheckTest, Aadhaar) {
  const CheckTable tables[] = {
      {"check_in_aadhaar",
       check_in_aadhaar,
       {
           {"2341 2345 6783", kValid},
           {"234123456783", kValid},
           {"999999999999", kValid},  // palindromes are not refused
           // Both turn on the fifth digit from the right, whose permutation
           // row was once mistyped: the first was refused, the second passed.
           {"7109 9366 6748", kValid},
           {"9605 9028 4677", kValid},
           {"6207 5566 7822", kInvalid},
           {"2341 2345 6784", kInvalid},
           {"2341 2345 6738", kInvalid},
           // Verhoeff result 0, but the first digit is 0 or 1.
           {"1234 5678 9011", kInvalid},
           {"0123 4567 8909", kInvalid},
           {"2341 2345 678", kInvalid},
           {"2341 2345 67830", kInvalid},
       }},
  };
  for (const CheckTable& table : tables) run(table);
}

TEST(LetterTableChecksTest, CheckLetters) {
  const CheckTable tables[] = {
      {"check_sg_nric",
       check_sg_nric,
       {
           // 2+14+18+20+20+18+14 = 106, 106 mod 11 = 7.
           {"S1234567D", kValid},
           {"s1234567d", kValid},
           {"S 1234567 D", kValid},
           {"T1234567D", kInvalid},  // T adds 4 ...
           {"T1234567J", kValid},    // ... 110 mod 11 = 0
           {"F1234567N", kValid},
           {"G1234567X", kValid},
           {"G1234567N", kInvalid},
           {"M1234567D", kInvalid},
           {"S123456AD", kInvalid},
           {"S12345678D", kInvalid},
           {"S123456D", kInvalid},
       }},
      {"check_es_nie",
       check_es_nie,
       {
           // 01234567, 11234567, 21234567 mod 23 = 19, 10, 1: L, X, R.
           {"X1234567L", kValid},
           {"Y1234567X", kValid},
           {"Z1234567R", kValid},
           {"x1234567l", kValid},
           {"X-1234567-L", kValid},
           {"X1234567X", kInvalid},
           {"Y1234567L", kInvalid},
           {"X12345A7L", kUndetermined},
           {"A1234567L", kInvalid},
           {"11234567L", kInvalid},
           {"X12345678L", kInvalid},
           {"X123456L", kInvalid},
       }},
      {"check_es_nif",
       check_es_nif,
       {
           // 12345678 mod 23 = 14: "Z".
           {"12345678Z", kValid},
           {"12345678z", kValid},
           {"12.345.678-Z", kValid},
           {"00000000T", kValid},
           {"12345678A", kInvalid},
           {"1234567AZ", kUndetermined},
           {"a2345678Z", kUndetermined},
           {"12345678Z1", kInvalid},
           {"1234567Z", kInvalid},
       }},
  };
  for (const CheckTable& table : tables) run(table);
}

TEST(CountryChecksTest, NonAsciiDigitsAreSkipped) {
  // U+0664 ARABIC-INDIC DIGIT FOUR and U+FF14 FULLWIDTH DIGIT FOUR.
  EXPECT_EQ(check_nl_bsn("111\xD9\xA4" "222333"), kValid);
  EXPECT_EQ(check_nl_bsn("11122233\xEF\xBC\x93"), kInvalid);
  EXPECT_EQ(check_es_nif("1234567\xEF\xBC\x98Z"), kInvalid);
  EXPECT_EQ(check_tw_national_id("A12345678\xD9\xA9"), kInvalid);
  EXPECT_EQ(check_pl_pesel("4405140135\xEF\xBC\x99"), kInvalid);
}

constexpr Validator kAllChecks[] = {
    check_cz_birth_number, check_tw_national_id, check_kr_rrn,     check_za_id,
    check_se_personnummer, check_de_tax_id,      check_ru_snils,   check_cn_ric,
    check_pt_nif,          check_be_nrn,         check_tr_tckn,    check_nl_bsn,
    check_br_cnpj,         check_br_cpf,         check_ca_sin,     check_fi_hetu,
    check_it_vat,          check_in_aadhaar,     check_au_medicare, check_au_acn,
    check_au_tfn,          check_au_abn,         check_sg_nric,    check_pl_pesel,
    check_es_nie,          check_es_nif,
};

TEST(CountryChecksTest, TotalOnHostileInput) {
  const auto& checks = kAllChecks;
  const std::string inputs[] = {
      "",
      "\xff\xfe\xc3",
      std::string(1 << 20, '9'),
      std::string(1 << 20, 'X'),
      std::string(1 << 20, '\xff'),
      std::string(1 << 20, ' '),
  };
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    for (std::size_t k = 0; k < std::size(inputs); ++k) {
      EXPECT_EQ(checks[i](inputs[k]), kInvalid) << "check " << i << ", input " << k;
    }
  }
  // Long white space runs around a valid code are trimmed.
  const std::string padding = std::string(1 << 19, ' ');
  EXPECT_EQ(check_fi_hetu(padding + "131052-308T" + padding), kValid);
  // A stray UTF-8 lead byte is not white space.
  EXPECT_EQ(check_fi_hetu(padding + "131052-308T\xC2" + padding), kInvalid);
}

TEST(CountryChecksTest, ReadsNothingPastItsArgument) {
  // Each text sits in a buffer of exactly its size (the empty one in no
  // buffer at all), so a read past its end faults under the sanitizers.
  // Empty and all-white-space texts once made the trim read a byte too far.
  const std::string texts[] = {"", " ", "\t\n ", "\xC2\xA0", "\xE2\x80\x83 "};
  for (const std::string& text : texts) {
    const std::vector<char> exact(text.begin(), text.end());
    const std::string_view view(exact.data(), exact.size());
    for (std::size_t i = 0; i < std::size(kAllChecks); ++i) {
      EXPECT_EQ(kAllChecks[i](view), kInvalid) << "check " << i << " on \"" << text << "\"";
    }
  }
  const std::string code = "\t131052-308T ";
  const std::vector<char> exact(code.begin(), code.end());
  EXPECT_EQ(check_fi_hetu(std::string_view(exact.data(), exact.size())), kValid);
}

}  // namespace
}  // namespace maradune::analyzer
