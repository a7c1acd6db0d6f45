// The stand-in's refusals name a field as its form labels it: the program shows the message as it
// comes, so a key such as "zakat_fitrah_amount" would reach the user as it stands.
#include <map>
#include <string>

#include "stand_in.hpp"

namespace {

using namespace sorvek::devserver::testing;

// One request and the single field it breaks. The message is compared whole, so a changed label or
// limit shows up as a failure of the matching row.
struct LabelCase {
  const char* email;
  const char* method;
  const char* path;
  json body;
  const char* field;
  const char* message;
};

class FieldLabelTest : public StandInTest {};

TEST_F(FieldLabelTest, ARefusalNamesTheFieldAsTheFormLabelsIt) {
  // One character past the 500 that the expected message allows. The other length rows also sit
  // one over their limit: 13 digits against 12, 151 against 150, 1001 against 1000.
  const std::string long_note(501, 'x');
  const LabelCase cases[] = {
      {"admin@sorvek.test", "POST", "/kas",
       json{{"type", "in"}, {"category", "infaq"}, {"amount", 1000}, {"payment_method", "tunai"}, {"notes", long_note}},
       "notes", "Keterangan paling banyak 500 karakter."},
      {"admin@sorvek.test", "POST", "/kas", json{{"type", "in"}, {"amount", "seribu"}}, "amount",
       "Nominal harus berupa angka."},
      {"admin@sorvek.test", "PUT", "/settings",
       json{{"masjid_name", "Al-Ikhlas"}, {"zakat_fitrah_amount", "1234567890123"}}, "zakat_fitrah_amount",
       "Ketetapan Zakat Fitrah paling banyak 12 karakter."},
      {"admin@sorvek.test", "POST", "/zakat/muzakki", json{{"name", std::string(151, 'a')}, {"jenis_kelamin", "L"}},
       "name", "Nama Lengkap paling banyak 150 karakter."},
      {"admin@sorvek.test", "POST", "/zakat/muzakki",
       json{{"name", "Ahmad"}, {"jenis_kelamin", "L"}, {"jumlah_tanggungan", "dua"}}, "jumlah_tanggungan",
       "Jumlah Tanggungan harus berupa angka."},
      {"sekretaris@sorvek.test", "POST", "/inventaris",
       json{{"item_name", "Karpet"}, {"notes", std::string(1001, 'x')}}, "notes",
       "Keterangan / Catatan paling banyak 1000 karakter."},
      {"bendahara@sorvek.test", "POST", "/agenda", json{{"title", 5}}, "title", "Judul Agenda harus berupa teks."},
      {"bendahara@sorvek.test", "POST", "/zakat/penerimaan", json{{"notes", 5}}, "notes",
       "Catatan Tambahan harus berupa teks."},
      {"bendahara@sorvek.test", "POST", "/zakat/penyaluran", json{{"notes", 5}}, "notes",
       "Keterangan / Notes harus berupa teks."},
  };
  // Nine rows share three accounts, so each account signs in once, at its first row, and its token
  // is reused after that.
  std::map<std::string, std::string> tokens;
  for (const auto& c : cases) {
    if (!tokens.contains(c.email)) tokens[c.email] = token_for(c.email);
    Reply r = send(c.method, c.path, c.body, tokens[c.email]);
    // Stops here on another status, because the lookups below only make sense on a body that
    // carries "errors".
    ASSERT_EQ(r.status, 422) << c.path << " " << r.body;
    EXPECT_EQ(r.body["errors"][c.field][0], c.message) << c.path;
    // Checks the messages of every refused field, not just the expected one. The search is
    // case-sensitive: "Keterangan / Notes" passes for the key "notes" because of its capital N.
    for (const auto& [field, messages] : r.body["errors"].items()) {
      for (const auto& m : messages) {
        EXPECT_EQ(m.get<std::string>().find(field), std::string::npos) << c.path << ": " << m;
      }
    }
  }
}

}  // namespace
