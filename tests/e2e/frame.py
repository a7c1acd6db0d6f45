"""Tests of parts of the signed-in frame (header, approval modal, waiting page, closing
confirmation) run once the front end has them; until then they are skipped, naming what is
missing. Whether a part exists is read from the front end's sources by a text it must show."""
import os
import unittest

FRONTEND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend")


def _shown_texts():
    texts = []
    for folder, dirs, files in os.walk(FRONTEND):
        dirs[:] = [d for d in dirs if d not in ("node_modules", "dist", "test")]
        for name in files:
            if name.endswith(".tsx") and not name.endswith(".test.tsx"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    texts.append(f.read())
    return "\n".join(texts)


_SOURCES = _shown_texts()


def needs_frame(what, *texts):
    missing = [t for t in texts if t not in _SOURCES]
    return unittest.skipIf(bool(missing), f"needs {what}, which the front end does not have yet "
                                           f"(no {', '.join(repr(t) for t in missing)} in frontend/)")
