import pytest

import maradune_rs

REALISTIC = (
    "Hi team, please update the record for Marta Quillane. "
    "Her e-mail is marta.quillane@example.com and her phone is (212) 555-0147. "
    "She paid with card 4111 1111 1111 1111 and the refund goes to IBAN "
    "GB82 WEST 1234 5698 7654 32. Her SSN is 078-05-1120 and the last login "
    "came from 192.168.14.7 on 2024-03-18."
)


@pytest.fixture(params=["module", "instance"])
def analyze(request, analyzer):
    return maradune_rs.analyze if request.param == "module" else analyzer.analyze


def test_result_shape(analyze):
    result = analyze("Mail jane.doe@example.com now")
    assert isinstance(result, list) and len(result) == 1
    detection = result[0]
    assert list(detection) == ["entity_type", "start", "end", "score"]
    assert detection["entity_type"] == "EMAIL_ADDRESS"
    assert type(detection["start"]) is int and type(detection["end"]) is int
    assert type(detection["score"]) is float
    assert 0.0 <= detection["score"] <= 1.0


@pytest.mark.parametrize("text", [
    "jane.doe@example.com",
    "Zoë: jane.doe@example.com",
    "café — 東京 — jane.doe@example.com ✓",
    "😀🎉 jane.doe@example.com 😀",
    "𝒜𝒷𝒸 mail jane.doe@example.com, then more text: ünïcödé",
])
def test_offsets_index_the_str(analyze, text):
    result = analyze(text)
    emails = [d for d in result if d["entity_type"] == "EMAIL_ADDRESS"]
    assert len(emails) == 1
    assert text[emails[0]["start"]:emails[0]["end"]] == "jane.doe@example.com"


def test_several_detections_after_multibyte_text(analyze):
    text = "Ärger 😀 a.b@example.org — ça 🎉🎉 c.d@example.net ß"
    spans = [text[d["start"]:d["end"]] for d in analyze(text, entities=["EMAIL_ADDRESS"])]
    assert spans == ["a.b@example.org", "c.d@example.net"]


def test_empty_text(analyze):
    assert analyze("") == []


def test_entity_names_are_upper_cased(analyze):
    expected = analyze(REALISTIC, entities=["EMAIL_ADDRESS", "US_SSN"])
    assert {d["entity_type"] for d in expected} == {"EMAIL_ADDRESS", "US_SSN"}
    assert analyze(REALISTIC, entities=["email_address", "Us_Ssn"]) == expected
    # Full Unicode upper-casing: "ß" becomes "SS".
    assert analyze(REALISTIC, entities=["email_address", "us_ßn"]) == expected


def test_unknown_entities_find_nothing(analyze):
    assert analyze(REALISTIC, entities=["NO_SUCH_TYPE"]) == []


def test_realistic_text(analyze):
    result = analyze(REALISTIC)
    found = {d["entity_type"]: REALISTIC[d["start"]:d["end"]] for d in result}
    assert found["EMAIL_ADDRESS"] == "marta.quillane@example.com"
    assert found["CREDIT_CARD"] == "4111 1111 1111 1111"
    assert found["IBAN_CODE"] == "GB82 WEST 1234 5698 7654 32"
    assert found["US_SSN"] == "078-05-1120"
    assert found["IP_ADDRESS"] == "192.168.14.7"
    assert found["DATE_TIME"] == "2024-03-18"
    assert found["PHONE_NUMBER"] == "(212) 555-0147"
    starts = [(d["start"], -d["end"]) for d in result]
    assert starts == sorted(starts)
    for a, b in zip(result, result[1:]):
        assert a["end"] <= b["start"]


def test_allow_list_drops_a_detection(analyze):
    result = analyze(REALISTIC, allow_list=["MARTA.QUILLANE@example.com"])
    assert "EMAIL_ADDRESS" not in {d["entity_type"] for d in result}


def test_repeated_calls_are_equal(analyzer):
    first = maradune_rs.analyze(REALISTIC)
    assert maradune_rs.analyze(REALISTIC) == first
    assert analyzer.analyze(REALISTIC) == first
    assert analyzer.analyze(REALISTIC) == first


def test_supported_entities(analyzer):
    entities = maradune_rs.supported_entities()
    assert entities and all(type(e) is str for e in entities)
    assert entities == sorted(set(entities), key=lambda e: e.encode())
    assert len(entities) == 61
    assert entities[0] == "AU_ABN" and entities[-1] == "ZA_VAT_NUMBER"
    assert "PHONE_NUMBER" in entities and "PERSON" in entities
    for language in ("en", "de", "", "EN", "xx-yy"):
        assert maradune_rs.supported_entities(language) == entities
        assert maradune_rs.supported_entities(language=language) == entities
        assert analyzer.supported_entities(language) == entities
