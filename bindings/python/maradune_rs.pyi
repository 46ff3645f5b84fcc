# Type stubs for the extension module maradune_rs. The docstrings are the
# module's own, fixed text, callers depend on them.

from collections.abc import Sequence
from typing import Final, SupportsFloat, SupportsIndex, TypedDict, final

__version__: Final[str]
__all__ = ["__version__", "analyze", "anonymize", "supported_entities", "Analyzer"]

# One detection as analyze returns it: a plain dict with these four keys.
# The name exists only for type checkers.
class _Detection(TypedDict):
    entity_type: str
    start: int  # character offsets into the text, end exclusive
    end: int
    score: float

# Anything float() accepts: a float, an int, a bool, or an object with
# __float__ or __index__.
_Threshold = SupportsFloat | SupportsIndex

def analyze(
    text: str,
    language: str = "en",
    entities: Sequence[str] | None = None,
    score_threshold: _Threshold | None = None,
    allow_list: Sequence[str] | None = None,
    context: Sequence[str] | None = None,
) -> list[_Detection]:
    """Detect PII entities. Returns a list of dicts with
    `entity_type`, `start`, `end`, `score`."""

def anonymize(
    text: str,
    language: str = "en",
    operator: str = "replace",
    new_value: str | None = None,
    masking_char: str = "*",
    entities: Sequence[str] | None = None,
    score_threshold: _Threshold | None = None,
) -> str:
    """Detect PII and return anonymized text.

    `operator` is one of `replace | redact | mask | hash | keep`. `new_value`
    customizes `replace`; `masking_char` customizes `mask`."""

def supported_entities(language: str = "en") -> list[str]:
    """List the entity types the analyzer can detect for `language`."""

@final
class Analyzer:
    # Builds the analysis engine once, then reuses it for every call.
    def __init__(self) -> None: ...
    def analyze(
        self,
        text: str,
        language: str = "en",
        entities: Sequence[str] | None = None,
        score_threshold: _Threshold | None = None,
        allow_list: Sequence[str] | None = None,
        context: Sequence[str] | None = None,
    ) -> list[_Detection]:
        """Detect PII. Same return shape as the module-level `analyze`."""
    def supported_entities(self, language: str = "en") -> list[str]:
        """Entity types this analyzer can detect for `language`."""
