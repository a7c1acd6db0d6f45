"""The program's folders hold payers' names and the session: under the common umask 022 every
folder and file it (and its web view) writes in its data, configuration and cache folders is its
user's alone, 700 and 600, also those an earlier version left open."""
import os
import stat
import unittest

from harness import StandInTestCase

IDENTIFIER = "com.sorvek.desktop"


class PrivateFilesTest(StandInTestCase):
    def test_every_folder_and_file_the_program_writes_is_its_users_alone(self):
        home = self.home()
        folders = [os.path.join(home, base, IDENTIFIER) for base in (".local/share", ".config", ".cache")]
        saved = os.umask(0o022)
        self.addCleanup(os.umask, saved)
        # As an earlier version left them: open to every user of the machine.
        for folder in folders:
            os.makedirs(folder, mode=0o755)
            os.chmod(folder, 0o755)
        with open(os.path.join(folders[0], "prefs.json"), "w", encoding="utf-8") as f:
            f.write("{}")

        program = self.start_program(home)
        self.sign_in(program)
        program.run("localStorage.setItem('sorvek-check', 'x'); return 1")
        program.stop()

        found = []
        for folder in folders:
            for root, dirs, files in os.walk(folder):
                for name in [""] + dirs + files:
                    path = os.path.join(root, name) if name else root
                    mode = os.lstat(path).st_mode
                    if stat.S_ISLNK(mode):
                        continue
                    wanted = 0o700 if stat.S_ISDIR(mode) else 0o600
                    found.append((oct(stat.S_IMODE(mode)), path, wanted == stat.S_IMODE(mode)))
        self.assertTrue(any("localstorage" in path for _, path, _ in found), found)
        self.assertTrue(any(path.endswith("sorvek.db") for _, path, _ in found), found)
        self.assertEqual([(mode, path) for mode, path, ok in found if not ok], [])


if __name__ == "__main__":
    unittest.main()
