"""Which tests need the signed-in page's frame (header, approval modal, waiting page, closing
confirmation). Until the front end has it, those tests are skipped with the reason named."""
import unittest

FRAME_READY = False


def needs_frame(what):
    return unittest.skipUnless(FRAME_READY, f"needs {what}, which the front end does not have yet")
