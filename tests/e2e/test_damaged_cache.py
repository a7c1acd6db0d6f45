"""A damaged cache database does not keep the user out: the program moves it aside, starts with a
fresh one, and signing in and listing payers work as on a first run."""
import glob
import os
import sqlite3
import unittest

from harness import StandInTestCase, cell_text, shown_text, wait_until

PAYERS = "/zakat/muzakki"
GARBAGE = os.urandom(3 * 4096)


class DamagedCacheTest(StandInTestCase):
    def test_a_garbage_cache_is_moved_aside_and_the_user_signs_in_and_lists_payers(self):
        home = self.home()
        config = os.path.join(home, ".config", "com.sorvek.desktop")
        os.makedirs(config)
        database = os.path.join(config, "sorvek.db")
        with open(database, "wb") as f:
            f.write(GARBAGE)

        program = self.start_program(home)
        aside = glob.glob(database + ".damaged-*")
        self.assertEqual(len(aside), 1, aside)
        with open(aside[0], "rb") as f:
            self.assertEqual(f.read(), GARBAGE, "the old file is kept as it was")
        with open(os.path.join(home, "driver.log"), encoding="utf-8", errors="replace") as f:
            lines = [line for line in f if "sorvek.db" in line and "damaged" in line]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(aside[0], lines[0])

        self.sign_in(program, "zakat@sorvek.test")
        program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", PAYERS)
        program.wait_path(PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        self.assertIsNone(program.displayed(shown_text("Belum ada data muzakki yang tercatat.")))

        def cached():
            with sqlite3.connect(f"file:{database}?mode=ro", uri=True) as db:
                return db.execute("SELECT COUNT(*) FROM muzakki WHERE name = 'Agus Salim'").fetchone()[0] == 1

        wait_until(cached, what="the payer list in the fresh cache")


if __name__ == "__main__":
    unittest.main()
