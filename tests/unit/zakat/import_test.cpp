// The spreadsheet import: what the dialog answers decides whether and what is uploaded.
#include <sys/stat.h>

#include <fstream>

#include "zakat_fixture.h"

namespace sorvek::testing {
namespace {

class ZakatImport : public ZakatTest {
 protected:
  std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    auto path = home.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

struct DialogCase {
  const char* name;
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& dir)> answer;
  bool sent;
  std::string outcome;  // the failure text, or "" for success
};

TEST_F(ZakatImport, DialogAnswersDecideWhatHappens) {
  write_file("Data Muzakki.xlsx", std::string("PK\x03\x04\0binary", 11));
  write_file("kosong.csv", "");
  const DialogCase cases[] = {
      {"cancelled", [](const auto&) { return std::nullopt; }, false, "Import dibatalkan"},
      {"missing file", [](const auto& d) { return d / "hilang.xlsx"; }, false,
       "No such file or directory (os error 2)"},
      {"a folder", [](const auto& d) { return d; }, false, "Is a directory (os error 21)"},
      {"a web URL", [](const auto&) { return std::filesystem::path("https://example.com/a.xlsx"); }, false,
       "Invalid file path"},
      {"a good file", [](const auto& d) { return d / "Data Muzakki.xlsx"; }, true, ""},
      {"a file URL",
       [](const auto& d) { return std::filesystem::path("file://" + (d / "Data%20Muzakki.xlsx").string()); }, true, ""},
      {"an empty csv", [](const auto& d) { return d / "kosong.csv"; }, true, ""},
      // A NUL would cut the path to the good file's.
      {"a NUL in the path",
       [](const auto& d) { return std::filesystem::path((d / "Data Muzakki.xlsx").string() + std::string("\0.x", 3)); },
       false, "Invalid file path"},
      {"a NUL in a file URL",
       [](const auto& d) { return std::filesystem::path("file://" + (d / "Data%20Muzakki.xlsx%00.x").string()); },
       false, "Invalid file path"},
  };
  server->on("POST", "/api/zakat/muzakki/import", FakeReply{200, R"({"imported":2})"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear();
    dialogs->answer(c.answer(home.path()));
    auto r = call("import_muzakki");
    if (c.outcome.empty()) {
      ASSERT_TRUE(r.ok()) << r.error_text();
      EXPECT_EQ(*r, json::parse(R"({"imported":2})"));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error_text(), c.outcome);
    }
    EXPECT_EQ(server->count("/api/zakat/muzakki/import"), c.sent ? 1u : 0u);
    auto filters = dialogs->last_filters();
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].name, "Excel/CSV");
    EXPECT_EQ(filters[0].extensions, (std::vector<std::string>{"xlsx", "csv"}));
  }
  EXPECT_TRUE(ids("muzakki").empty());
}

// Whatever the dialog names, no more than a real sheet's bound is read: a device or a pipe (which
// has no end) and a file past the bound are refused at once in the import's words, nothing sent.
TEST_F(ZakatImport, OnlyARegularFileWithinTheBoundIsRead) {
  constexpr std::uintmax_t kBound = std::uintmax_t{16} << 20;
  const auto fifo = home.path() / "antrian.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto sized = [&](const std::string& name, std::uintmax_t size) {
    auto path = write_file(name, "");
    std::filesystem::resize_file(path, size);  // sparse: no disk taken
    return path;
  };
  const auto at_bound = sized("pas.csv", kBound);
  const auto past_bound = sized("besar.xlsx", kBound + 1);
  const std::string not_regular = "Gagal import muzakki: berkas yang dipilih bukan berkas biasa";
  const std::string too_large = "Gagal import muzakki: berkas lebih besar dari 16 MB";
  const struct {
    const char* name;
    std::filesystem::path path;
    std::string outcome;
  } cases[] = {
      {"an endless device", "/dev/zero", not_regular},
      {"a pipe nobody writes", fifo, not_regular},
      {"past the bound", past_bound, too_large},
      {"at the bound", at_bound, ""},
  };
  server->on("POST", "/api/zakat/muzakki/import", FakeReply{200, "{}"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear();
    dialogs->answer(c.path);
    auto r = call("import_muzakki");
    EXPECT_EQ(r.ok() ? "" : r.error_text(), c.outcome);
    EXPECT_EQ(server->count("/api/zakat/muzakki/import"), c.outcome.empty() ? 1u : 0u);
  }
}

TEST_F(ZakatImport, TheWholeFileIsTheOnePartNamedFile) {
  const std::string bytes("a,b\n1,\"x\"\n\0\xff", 13);
  auto path = write_file("Data Mustahiq.csv", bytes);
  sign_in("tok-7");
  server->on("POST", "/api/zakat/mustahiq/import", FakeReply{201, ""});
  dialogs->answer(path);
  auto r = call("import_mustahiq");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json(""));
  auto sent = server->requests_to("/api/zakat/mustahiq/import");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/api/zakat/mustahiq/import");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-7");
  EXPECT_EQ(sent[0].content_type.rfind("multipart/form-data; boundary=", 0), 0u) << sent[0].content_type;
  // Read from the server's record, which is kept under its lock: the reply's way back through the
  // socket orders it too, but no thread checker sees that.
  EXPECT_EQ(sent[0].body, "file=Data Mustahiq.csv:" + bytes + "\n");
}

// A line break in the name would start a header line of its own in the part: the sheet goes up,
// under the name kept for a name that cannot be sent.
TEST_F(ZakatImport, ANameWithAControlCharacterGoesUpAsImportXlsx) {
  dialogs->answer(write_file("baris\nbaru.csv", "a,b\n"));
  server->on("POST", "/api/zakat/muzakki/import", FakeReply{200, "{}"});
  auto r = call("import_muzakki");
  ASSERT_TRUE(r.ok()) << r.error_text();
  auto sent = server->requests_to("/api/zakat/muzakki/import");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "file=import.xlsx:a,b\n\n");
}

TEST_F(ZakatImport, AServerRefusalNamesTheImport) {
  auto path = write_file("a.xlsx", "x");
  server->on("POST", "/api/zakat/mustahiq/import",
             FakeReply{422, R"({"message":"File tidak terbaca","errors":{"file":["format"]}})"});
  dialogs->answer(path);
  EXPECT_EQ(
      call("import_mustahiq").error_text(),
      R"(Gagal import mustahiq (422 Unprocessable Entity): {"errors":{"file":["format"]},"message":"File tidak terbaca"})");
  server->on("POST", "/api/zakat/muzakki/import", FakeReply{500, "rusak", "text/plain"});
  dialogs->answer(path);
  EXPECT_EQ(call("import_muzakki").error_text(), R"(Gagal import muzakki (500 Internal Server Error): "rusak")");
}

}  // namespace
}  // namespace sorvek::testing
