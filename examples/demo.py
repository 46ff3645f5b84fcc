"""A short tour of maradune_rs: find the PII in a message, then anonymize it."""

import textwrap

import maradune_rs

TEXT = (
    "Hello support, this is Marta Quillane. Please send the invoice to "
    "marta.quillane@example.com or call me on (212) 555-0147. I paid on "
    "2024-03-18 with card 4111 1111 1111 1111; refunds go to IBAN "
    "GB82 WEST 1234 5698 7654 32. My SSN is 078-05-1120 and I last logged "
    "in from 192.168.14.7."
)


def show_detections(text):
    analyzer = maradune_rs.Analyzer()
    detections = analyzer.analyze(text)
    print(f"maradune_rs {maradune_rs.__version__}: {len(detections)} detections\n")
    print(f"{'entity type':<16} {'start':>5} {'end':>5} {'score':>5}  text")
    print(f"{'-' * 16} {'-' * 5} {'-' * 5} {'-' * 5}  {'-' * 30}")
    for d in detections:
        span = text[d["start"]:d["end"]]
        print(f"{d['entity_type']:<16} {d['start']:>5} {d['end']:>5} {d['score']:>5.2f}  {span}")


def show_anonymized(text):
    runs = [
        ("replace", {}),
        ("replace", {"new_value": "[hidden]"}),
        ("mask", {"masking_char": "#"}),
        ("redact", {}),
        ("hash", {}),
        ("surrogate", {}),
        ("mask", {"masking_char": "##"}),  # refused: one character only
    ]
    for operator, options in runs:
        label = operator + "".join(f" {k}={v!r}" for k, v in options.items())
        try:
            result = maradune_rs.anonymize(text, operator=operator, **options)
        except ValueError as error:  # the operator refused its parameters
            result = f"error: {error}"
        print(f"\n[{label}]")
        print(textwrap.fill(result, width=78))


def main():
    print(textwrap.fill(TEXT, width=78), "\n")
    show_detections(TEXT)
    show_anonymized(TEXT)


if __name__ == "__main__":
    main()
