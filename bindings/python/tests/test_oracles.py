"""The check-digit recognizers against an independent implementation.

For every recognizer whose check has a counterpart in python-stdnum, seeded
random identifiers (valid ones completed by stdnum's own check-digit code,
and corrupted copies of them) go through `analyze` inside a neutral sentence;
the recognizer must accept exactly the numbers stdnum accepts. stdnum often
checks more than we do (birth dates, office codes, country formats); there
the generator stays inside what both check, and a comment says why. Our
rules are never bent to stdnum's.
"""

import datetime
import random

import pytest

import maradune_rs

import base58check

# A test dependency (Debian's python3-stdnum): without it these tests fail
# rather than skip, since an oracle that quietly goes missing proves nothing.
from stdnum import bitcoin, iban, imei, luhn, verhoeff
from stdnum.au import abn, acn, tfn
from stdnum.be import nn as be_nn
from stdnum.br import cnpj, cpf
from stdnum.ca import sin
from stdnum.cn import ric
from stdnum.cz import rc
from stdnum.de import idnr
from stdnum.es import dni, nie
from stdnum.fi import hetu
from stdnum.gb import nhs
from stdnum.in_ import aadhaar
from stdnum.iso7064 import mod_11_10
from stdnum.it import iva
from stdnum.kr import rrn
from stdnum.nl import bsn
from stdnum.pl import pesel
from stdnum.pt import nif as pt_nif
from stdnum.se import personnummer
from stdnum.tr import tckimlik
from stdnum.us import ssn
from stdnum.za import idnr as za_idnr

SAMPLES = 150  # numbers built per recognizer; about half of them valid
TODAY = datetime.date.today()


# ---------------------------------------------------------------- helpers

def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def nonzero_digits(rng, n):
    return rng.choice("123456789") + digits(rng, n - 1)


def birth_date(rng, first_year, last_year):
    """A real calendar date between the two years (inclusive)."""
    start = datetime.date(first_year, 1, 1).toordinal()
    end = datetime.date(last_year, 12, 31).toordinal()
    return datetime.date.fromordinal(rng.randint(start, end))


def yymmdd(date):
    return date.strftime("%y%m%d")


def complete(rng, prefix, alphabet, oracle, width=1):
    """`prefix` completed by the first `width` characters (tried in a random
    order) that the oracle accepts; a random completion if none does."""
    options = [""]
    for _ in range(width):
        options = [o + c for o in options for c in alphabet]
    rng.shuffle(options)
    for tail in options:
        if oracle(prefix + tail):
            return prefix + tail
    return prefix + options[0]


def corrupt(rng, number, alphabet="0123456789", keep=0):
    """`number` with one character (not among the first `keep`) replaced by
    a different one of `alphabet`, or two neighbours swapped."""
    chars = list(number)
    if rng.random() < 0.2 and len(chars) - keep > 1:
        i = rng.randrange(keep, len(chars) - 1)
        chars[i], chars[i + 1] = chars[i + 1], chars[i]
    else:
        i = rng.randrange(keep, len(chars))
        chars[i] = rng.choice([c for c in alphabet if c != chars[i]])
    return "".join(chars)


def groups(number, *sizes, sep=" "):
    parts, at = [], 0
    for size in sizes:
        parts.append(number[at:at + size])
        at += size
    return sep.join(parts)


# ------------------------------------------------------------- generators
#
# Each builds one identifier in the compact form the oracle takes, trying to
# make it valid; `corrupt` then spoils half of them. The oracle, not the
# generator, decides which are valid.

def gen_credit_card(rng):
    body = "4" + digits(rng, 14)
    return body + luhn.calc_check_digit(body)


def gen_crypto(rng):
    # Our check accepts any Base58Check payload; stdnum only the two address
    # versions with a 20-byte hash, so only those are built.
    version = rng.choice([b"\x00", b"\x05"])
    return base58check.base58check(version + bytes(rng.randrange(256) for _ in range(20)))


def gen_iban(rng):
    # Our check is the bare MOD 97-10 test of any 15 to 34 characters;
    # stdnum also checks each country's layout, so German ones are built.
    bban = digits(rng, 18)
    return "DE" + iban.calc_check_digits("DE00" + bban) + bban


def gen_imei(rng):
    body = digits(rng, 14)
    return body + luhn.calc_check_digit(body)


def gen_us_ssn(rng):
    # stdnum refuses a few numbers once used in advertising; ours has no list.
    area = rng.choice(["000", "666", "9" + digits(rng, 2)] + [digits(rng, 3)] * 7)
    group = rng.choice(["00"] + [digits(rng, 2)] * 9)
    serial = rng.choice(["0000"] + [digits(rng, 4)] * 9)
    number = area + group + serial
    return gen_us_ssn(rng) if ssn.format(number) in ssn._ssn_blacklist else number


def gen_uk_nhs(rng):
    return complete(rng, digits(rng, 9), "0123456789", nhs.is_valid)


def gen_es_nif(rng):
    body = digits(rng, 8)
    return body + dni.calc_check_digit(body)


def gen_es_nie(rng):
    body = rng.choice("XYZ") + digits(rng, 7)
    return body + nie.calc_check_digit(body)


def gen_pl_pesel(rng):
    # stdnum checks the encoded birth date; ours does not, so it is real.
    date = birth_date(rng, 1900, 2099)
    month = date.month + {19: 0, 20: 20}[date.year // 100]
    body = "%02d%02d%02d" % (date.year % 100, month, date.day) + digits(rng, 4)
    return body + pesel.calc_check_digit(body)


def gen_au_abn(rng):
    # A first digit 0 weighs 255 in our sum and -1 in stdnum's; the check
    # digits stdnum computes never start with 0, so they stay aside.
    body = digits(rng, 9)
    return abn.calc_check_digits(body) + body


def gen_au_tfn(rng):
    # Only the nine-digit form: our pattern does not take eight digits.
    return complete(rng, digits(rng, 8), "0123456789", tfn.is_valid)


def gen_au_acn(rng):
    body = digits(rng, 8)
    return body + acn.calc_check_digit(body)


def gen_in_aadhaar(rng):
    # stdnum refuses palindromes, which we do not; none are built.
    body = rng.choice("23456789") + digits(rng, 10)
    number = body + verhoeff.calc_check_digit(body)
    return gen_in_aadhaar(rng) if number == number[::-1] else number


def gen_it_vat(rng):
    # stdnum also checks the province office code (digits 8 to 10) and
    # refuses seven leading zeros; ours is Luhn alone, so both are real.
    body = nonzero_digits(rng, 7) + "%03d" % rng.randint(1, 100)
    return body + luhn.calc_check_digit(body)


def gen_fi_hetu(rng):
    # stdnum checks the date and refuses individual numbers 000, 001 and
    # 900-999; ours checks neither. Only "+", "-" and "A" are century signs
    # in both.
    sign, first = rng.choice([("+", 1800), ("-", 1900), ("A", 2000)])
    date = birth_date(rng, first, min(first + 99, TODAY.year - 1))
    body = date.strftime("%d%m%y") + sign + "%03d" % rng.randint(2, 899)
    return complete(rng, body, "0123456789ABCDEFHJKLMNPRSTUVWXY", hetu.is_valid)


def gen_ca_sin(rng):
    body = digits(rng, 8)
    return body + luhn.calc_check_digit(body)


def gen_br_cpf(rng):
    return complete(rng, digits(rng, 9), "0123456789", cpf.is_valid, width=2)


def gen_br_cnpj(rng):
    body = digits(rng, 12)
    return body + cnpj.calc_check_digits(body)


def gen_nl_bsn(rng):
    # stdnum refuses nine zeros, which our check accepts; random bodies do
    # not come near them.
    return complete(rng, nonzero_digits(rng, 8), "0123456789", bsn.is_valid)


def gen_tr_tckn(rng):
    body = nonzero_digits(rng, 9)
    return body + tckimlik.calc_check_digits(body)


def gen_be_nrn(rng):
    # stdnum tries the rule for births from 2000 only for years already
    # reached; ours always tries it, so the date is in the past.
    date = birth_date(rng, 1900, TODAY.year - 1)
    return complete(rng, yymmdd(date) + digits(rng, 3), "0123456789", be_nn.is_valid, width=2)


def gen_pt_nif(rng):
    # stdnum refuses a first digit 0, which our check accepts.
    body = nonzero_digits(rng, 8)
    return body + pt_nif.calc_check_digit(body)


def gen_cn_ric(rng):
    # stdnum checks the birth date and the region code; ours does neither.
    region = rng.choice(["110101", "110105", "310104", "440305", "510104", "330106"])
    body = region + birth_date(rng, 1930, TODAY.year - 1).strftime("%Y%m%d") + digits(rng, 3)
    return body + ric.calc_check_digit(body + "0")


def gen_de_tax_id(rng):
    # stdnum also requires a first digit other than 0 and exactly one digit
    # repeated twice or three times among the first ten; ours checks only
    # the MOD 11,10 digit, so the first ten follow that layout.
    while True:
        body = nonzero_digits(rng, 10)
        counts = [body.count(c) for c in set(body)]
        if sorted(c for c in counts if c > 1) in ([2], [3]):
            return body + mod_11_10.calc_check_digit(body)


def gen_se_personnummer(rng):
    # stdnum checks the date; ours checks the Luhn digit alone.
    date = birth_date(rng, 1920, TODAY.year - 1)
    body = yymmdd(date) + "-" + digits(rng, 3)
    return complete(rng, body, "0123456789", personnummer.is_valid)


def gen_za_id(rng):
    # stdnum checks the date and the citizenship digit (0 or 1); ours only
    # the Luhn digit.
    date = birth_date(rng, TODAY.year - 99, TODAY.year - 1)
    body = yymmdd(date) + digits(rng, 4) + rng.choice("01") + "8"
    return body + luhn.calc_check_digit(body)


def gen_kr_rrn(rng):
    # stdnum checks the date and the place of birth (at most 96); ours only
    # the check digit.
    date = birth_date(rng, 1900, TODAY.year - 1)
    sex = rng.choice("12" if date.year < 2000 else "34")
    body = yymmdd(date) + sex + "%02d" % rng.randint(0, 96) + digits(rng, 3)
    return body + rrn.calc_check_digit(body)


def gen_cz_birth_number(rng):
    # stdnum checks the date, and from 1985 on refuses the remainder 10 that
    # ours (and older numbers) settle with a check digit 0. Nine-digit
    # numbers are Undetermined for us, so only ten-digit ones from 1954 to
    # 1984 are built.
    date = birth_date(rng, 1954, 1984)
    month = date.month + rng.choice([0, 50])
    body = "%02d%02d%02d" % (date.year % 100, month, date.day) + digits(rng, 3)
    return body + str(int(body) % 11 % 10)


# ------------------------------------------------------------------ table
#
# entity type, generator, how the compact form is written in the sentence,
# stdnum's verdict, and the alphabet corruptions draw from (with how many
# leading characters they leave alone).

DIGITS = "0123456789"

ORACLES = [
    ("CREDIT_CARD", gen_credit_card, lambda n: groups(n, 4, 4, 4, 4), luhn.is_valid, DIGITS, 1),
    ("CRYPTO", gen_crypto, str, bitcoin.is_valid, base58check.ALPHABET, 1),
    ("IBAN_CODE", gen_iban, lambda n: groups(n, 4, 4, 4, 4, 4, 2), iban.is_valid, DIGITS, 2),
    ("IMEI", gen_imei, str, imei.is_valid, DIGITS, 0),
    ("UK_NHS", gen_uk_nhs, lambda n: groups(n, 3, 3, 4), nhs.is_valid, DIGITS, 0),
    ("ES_NIF", gen_es_nif, str, dni.is_valid, DIGITS + "TRWAGMYFPDXBNJZSQVHLCKE", 0),
    ("ES_NIE", gen_es_nie, str, nie.is_valid, DIGITS + "TRWAGMYFPDXBNJZSQVHLCKE", 1),
    ("PL_PESEL", gen_pl_pesel, str, pesel.is_valid, DIGITS, 6),
    ("AU_ABN", gen_au_abn, lambda n: groups(n, 2, 3, 3, 3), abn.is_valid, DIGITS, 1),
    ("AU_TFN", gen_au_tfn, lambda n: groups(n, 3, 3, 3), tfn.is_valid, DIGITS, 0),
    ("AU_ACN", gen_au_acn, lambda n: groups(n, 3, 3, 3), acn.is_valid, DIGITS, 0),
    ("IN_AADHAAR", gen_in_aadhaar, lambda n: groups(n, 4, 4, 4), aadhaar.is_valid, DIGITS, 1),
    ("IT_VAT_CODE", gen_it_vat, str, iva.is_valid, DIGITS, 10),
    ("FI_PERSONAL_IDENTITY_CODE", gen_fi_hetu, str, hetu.is_valid,
     "0123456789ABCDEFHJKLMNPRSTUVWXY", 10),
    ("CA_SIN", gen_ca_sin, lambda n: groups(n, 3, 3, 3), sin.is_valid, DIGITS, 0),
    ("BR_CPF", gen_br_cpf, cpf.format, cpf.is_valid, DIGITS, 0),
    ("BR_CNPJ", gen_br_cnpj, cnpj.format, cnpj.is_valid, DIGITS, 0),
    ("NL_BSN", gen_nl_bsn, str, bsn.is_valid, DIGITS, 1),
    ("TR_TCKN", gen_tr_tckn, str, tckimlik.is_valid, DIGITS, 1),
    ("BE_NRN", gen_be_nrn, be_nn.format, be_nn.is_valid, DIGITS, 6),
    ("PT_NIF", gen_pt_nif, str, pt_nif.is_valid, DIGITS, 1),
    ("CN_RIC", gen_cn_ric, str, ric.is_valid, DIGITS, 17),
    ("DE_TAX_ID", gen_de_tax_id, str, idnr.is_valid, DIGITS, 10),
    ("SE_PERSONNUMMER", gen_se_personnummer, str, personnummer.is_valid, DIGITS, 7),
    ("ZA_ID", gen_za_id, str, za_idnr.is_valid, DIGITS, 12),
    ("KR_RRN", gen_kr_rrn, lambda n: n[:6] + "-" + n[6:], rrn.is_valid, DIGITS, 12),
    ("CZ_BIRTH_NUMBER", gen_cz_birth_number, lambda n: n[:6] + "/" + n[6:], rc.is_valid,
     DIGITS, 6),
]


@pytest.fixture(scope="module")
def engine():
    return maradune_rs.Analyzer()


def outcome(engine, entity, written):
    """'valid', 'invalid' or 'undetermined': what the recognizer made of
    `written` standing alone in a sentence without context words."""
    # A word after the number would join an IBAN, whose groups may be
    # letters; punctuation ends every pattern.
    prefix = "Then "
    text = prefix + written + "; later more."
    found = engine.analyze(text, entities=[entity])
    if not found:
        return "invalid"
    assert len(found) == 1, (written, found)
    detection = found[0]
    assert (detection["start"], detection["end"]) == (len(prefix), len(prefix) + len(written))
    return "valid" if detection["score"] == 1.0 else "undetermined"


@pytest.mark.parametrize("entity,generate,write,oracle,alphabet,keep", ORACLES,
                         ids=[row[0] for row in ORACLES])
def test_check_agrees_with_stdnum(engine, entity, generate, write, oracle, alphabet, keep):
    rng = random.Random("oracle:" + entity)
    verdicts = {True: 0, False: 0}
    mismatches = []
    for i in range(SAMPLES):
        number = generate(rng)
        if i % 2:
            number = corrupt(rng, number, alphabet, keep)
        expected = "valid" if oracle(number) else "invalid"
        verdicts[expected == "valid"] += 1
        got = outcome(engine, entity, write(number))
        if got != expected:
            mismatches.append((write(number), expected, got))
    assert not mismatches, mismatches[:10]
    # Both sides of the check were exercised.
    assert verdicts[True] >= SAMPLES // 4 and verdicts[False] >= SAMPLES // 4, verdicts


def test_us_ssn_agrees_with_stdnum(engine):
    # Our SSN check never confirms a number: what stdnum accepts stays at
    # the pattern's score, what it refuses is dropped.
    rng = random.Random("oracle:US_SSN")
    verdicts = {True: 0, False: 0}
    for _ in range(SAMPLES):
        number = gen_us_ssn(rng)
        accepted = ssn.is_valid(number)
        verdicts[accepted] += 1
        written = groups(number, 3, 2, 4, sep="-")
        assert outcome(engine, "US_SSN", written) == (
            "undetermined" if accepted else "invalid"), written
    assert min(verdicts.values()) >= SAMPLES // 4, verdicts
