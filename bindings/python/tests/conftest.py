import pytest

import maradune_rs

# Interpreters before 3.11 have no add_note, so the module's argument errors
# carry no note there.
HAS_NOTES = hasattr(BaseException, "add_note")


@pytest.fixture(scope="module")
def analyzer():
    return maradune_rs.Analyzer()


def assert_raises(exc_type, message, note, call, *args, **kwargs):
    """Runs call(*args, **kwargs), expecting exc_type with exactly `message`
    and, when `note` is given, exactly that one note (none otherwise, and
    none where the interpreter has no notes)."""
    with pytest.raises(exc_type) as info:
        call(*args, **kwargs)
    if message is not None:
        assert str(info.value) == message
    assert getattr(info.value, "__notes__", []) == ([note] if note and HAS_NOTES else [])
    return info.value


class FloatSpy:
    """A float-convertible object that records whether it was converted."""

    converted = False

    def __float__(self):
        self.converted = True
        return 0.0
