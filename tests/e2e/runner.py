"""Runs the end-to-end tests as `python -m unittest -v` does (every test_*.py here, or the names
given), and ends with the slowest tests and their times: where a run's time goes.
Usage: runner.py [unittest names...]"""
import os
import sys
import time
import unittest

SLOWEST = 15


class TimedResult(unittest.TextTestResult):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.times = []

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.times.append((time.monotonic() - self._started, test.id()))


def main(names):
    here = os.path.dirname(os.path.abspath(__file__))
    loader = unittest.defaultTestLoader
    suite = loader.loadTestsFromNames(names) if names else loader.discover(here, pattern="test_*.py")
    result = unittest.TextTestRunner(verbosity=2, resultclass=TimedResult).run(suite)
    slowest = sorted(result.times, reverse=True)[:SLOWEST]
    if slowest:
        print(f"\nslowest tests (of {len(result.times)}, {sum(t for t, _ in result.times):.0f} s in all):", file=sys.stderr)
        for seconds, name in slowest:
            print(f"{seconds:7.1f} s  {name}", file=sys.stderr)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
