// The stand-in's inventory and agenda: seed rows, filters, roles, validation and time forms.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "records.hpp"
#include "server.hpp"
#include "stand_in.hpp"

namespace {

using nlohmann::json;

// Checks the inventory and agenda routes over HTTP, and at the end the time parser and dashboard
// queries by direct calls. Most tests sign in as a seeded user, send a request through the
// fixture's helpers and compare the reply with known seed rows. This instant is both the server
// clock and the base of the "coming days" window, so the counts of past and coming entries depend
// on it. new_item and new_entry supply valid bodies that tests spoil one field at a time.
constexpr std::int64_t kNow = 1'720'000'000;  // 2024-07-03 09:46:40 UTC

using sorvek::devserver::testing::Reply;

// Gives the tests shorter calls over the base fixture: call for a raw reply, inventory and agenda
// for a list that must succeed.
class RecordsTest : public sorvek::devserver::testing::StandInTest {
 protected:
  // Both values are set before the base set-up runs, so whatever that does already sees them.
  void SetUp() override {
    encode_url = false;  // queries are sent form-encoded, as the program sends them
    now = kNow;
    StandInTest::SetUp();
  }

  // The token comes before the body here, the reverse of send, so that reads and deletions can
  // leave the body out; it is then a JSON null.
  Reply call(const std::string& method, const std::string& path, const std::string& token, const json& body = nullptr) {
    return send(method, path, body, token);
  }

  // Returns data itself, with items and meta directly inside; the agenda's list sits one level
  // deeper, under "agendas".
  json inventory(const std::string& query, const std::string& token) {
    Reply r = call("GET", "/inventaris?" + query, token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"];
  }

  json agenda(const std::string& query, const std::string& token) {
    Reply r = call("GET", "/agenda?" + query, token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"]["agendas"];
  }
};

// A valid item. The two empty texts are allowed, and an empty note comes back as null.
json new_item(const std::string& name) {
  return json{{"item_name", name}, {"category", "aset"},   {"quantity", 3},        {"condition", "baik"},
              {"source", "hibah"}, {"source_details", ""}, {"location", "Gudang"}, {"notes", ""}};
}

// A valid entry starting at 03:00; the case with an end at 02:59:59 relies on that start time.
json new_entry(const std::string& title) {
  return json{
      {"title", title},      {"speaker_name", ""},  {"description", nullptr}, {"start_time", "2024-07-10 03:00:00"},
      {"end_time", nullptr}, {"location", nullptr}, {"type", "kajian"},       {"status", "terjadwal"}};
}

TEST_F(RecordsTest, TheSeedInventoryCoversEveryConditionAndOneItemHasNoCode) {
  std::string token = token_for("sekretaris@sorvek.test");
  json page = inventory("", token);
  EXPECT_EQ(page["meta"]["total"], 15);
  // Fifteen items at ten a page make two pages.
  EXPECT_EQ(page["meta"]["last_page"], 2);
  EXPECT_EQ(page["items"].size(), 10u);
  json all = inventory("per_page=100", token)["items"];
  std::set<std::string> conditions;
  int uncoded = 0;
  for (const auto& item : all) {
    conditions.insert(item["condition"].get<std::string>());
    // The bool adds as 0 or 1, which counts the items without a code.
    uncoded += item["item_code"].is_null();
    EXPECT_TRUE(item["quantity"].is_number_integer()) << item;
    for (const char* key : {"id", "item_name", "category", "source", "created_at"}) {
      EXPECT_TRUE(item[key].is_string()) << key << " " << item;
    }
  }
  EXPECT_EQ(conditions, (std::set<std::string>{"baik", "rusak_ringan", "rusak_berat"}));
  // With one of fifteen items uncoded there are fourteen codes, which is why the next new item is
  // expected to get INV-0015.
  EXPECT_EQ(uncoded, 1);
}

TEST_F(RecordsTest, InventoryFiltersByConditionAndSearchesTheName) {
  std::string token = token_for("admin@sorvek.test");
  json broken = inventory("condition=rusak_berat", token);
  EXPECT_EQ(broken["meta"]["total"], 2);
  for (const auto& item : broken["items"]) EXPECT_EQ(item["condition"], "rusak_berat");
  // The plus sign stands for a space in a form-encoded query. Both filters must hold at once,
  // which leaves one item.
  json found = inventory("search=kipas+angin&condition=baik", token);
  ASSERT_EQ(found["items"].size(), 1u);
  EXPECT_EQ(found["items"][0]["item_name"], "Kipas Angin Dinding");
  EXPECT_EQ(inventory("search=%25", token)["meta"]["total"], 0) << "% is taken literally";
}

TEST_F(RecordsTest, OnlyTheSuperAdminAndTheSecretaryReachTheInventory) {
  for (const char* email : {"bendahara@sorvek.test", "zakat@sorvek.test"}) {
    std::string token = token_for(email);
    EXPECT_EQ(call("GET", "/inventaris", token).status, 403) << email;
    // The body is valid, so the refusal can only come from the role.
    EXPECT_EQ(call("POST", "/inventaris", token, new_item("X")).status, 403) << email;
  }
  EXPECT_EQ(call("GET", "/inventaris", "").status, 401);
}

TEST_F(RecordsTest, ANewItemGetsTheNextCodeWhichIsNeverGivenAgain) {
  std::string token = token_for("sekretaris@sorvek.test");
  Reply created = call("POST", "/inventaris", token, new_item("Rak Sepatu"));
  ASSERT_EQ(created.status, 201) << created.body;
  json item = created.body["data"];
  EXPECT_EQ(item["item_code"], "INV-0015");
  EXPECT_EQ(item["quantity"], 3);
  EXPECT_TRUE(item["notes"].is_null()) << "an empty text is no note";
  EXPECT_EQ(inventory("", token)["items"][0]["id"], item["id"]) << "newest first";

  std::string id = item["id"];
  // An update changes only the fields it carries: the name stays. A quantity sent as the text "7"
  // is accepted and comes back as a number.
  Reply edited = call("PUT", "/inventaris/" + id, token,
                      json{{"quantity", "7"}, {"condition", "rusak_ringan"}, {"item_code", "X"}});
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(edited.body["data"]["quantity"], 7);
  EXPECT_EQ(edited.body["data"]["condition"], "rusak_ringan");
  EXPECT_EQ(edited.body["data"]["item_code"], "INV-0015") << "the code is the server's";
  EXPECT_EQ(edited.body["data"]["item_name"], "Rak Sepatu");

  EXPECT_EQ(call("DELETE", "/inventaris/" + id, token).status, 200);
  EXPECT_EQ(call("DELETE", "/inventaris/" + id, token).status, 404);
  EXPECT_EQ(call("PUT", "/inventaris/" + id, token, new_item("Y")).status, 404);
  // The deleted item held the highest code. Taking the highest code still present and adding one
  // would hand out INV-0015 again, so the server must remember what it has given.
  EXPECT_EQ(call("POST", "/inventaris", token, new_item("Rak Baru")).body["data"]["item_code"], "INV-0016");
}

TEST_F(RecordsTest, AnItemWithABadFieldIsRefusedWithTheFieldNamed) {
  std::string token = token_for("admin@sorvek.test");
  struct Case {
    const char* key;
    json value;
  };
  // Quantity must be a whole number of at least 1, with an upper limit somewhere below 5000000.
  // Numeric text is accepted on update, but "abc" and the empty text are not numbers, and 2.5 is
  // not whole.
  const Case cases[] = {
      {"item_name", "  "},   {"item_name", nullptr},  {"quantity", 0},      {"quantity", 2.5},
      {"quantity", "abc"},   {"quantity", ""},        {"quantity", -1},     {"quantity", 5000000},
      {"category", "mobil"}, {"condition", "hilang"}, {"source", "curian"}, {"location", 12},
  };
  for (const auto& c : cases) {
    json body = new_item("Meja");
    // Overwrites the key, so a nullptr case sends an explicit null rather than leaving the field
    // out.
    body[c.key] = c.value;
    Reply r = call("POST", "/inventaris", token, body);
    EXPECT_EQ(r.status, 422) << c.key << "=" << c.value;
    EXPECT_TRUE(r.body["errors"].contains(c.key)) << r.body;
  }
  // Still the seed's fifteen: none of the refused items was stored.
  EXPECT_EQ(inventory("", token)["meta"]["total"], 15);
}

TEST_F(RecordsTest, TheSeedAgendaHasEveryTypeAndStatusAndTwoEntriesInTheNextThreeDays) {
  std::string token = token_for("sekretaris@sorvek.test");
  json page = agenda("", token);
  ASSERT_EQ(page["items"].size(), 8u) << "one page, as the dashboard reads only the first";
  std::set<std::string> types, statuses;
  int coming = 0, past = 0;
  // Three days are 259200 seconds, so the window ends at 2024-07-06 09:46:40. The formatted text
  // has the same shape as start_time, so comparing strings compares times.
  std::string soon = sorvek::devserver::format_timestamp(kNow + 3 * 24 * 3600);
  std::string current = sorvek::devserver::format_timestamp(kNow);
  for (const auto& e : page["items"]) {
    types.insert(e["type"].get<std::string>());
    statuses.insert(e["status"].get<std::string>());
    std::string start = e["start_time"];
    // Both bounds are strict: an entry starting at this very second counts as neither coming nor
    // past.
    coming += start > current && start < soon;
    past += start < current;
  }
  EXPECT_EQ(types, (std::set<std::string>{"kajian", "rapat", "kegiatan_sosial", "lainnya"}));
  EXPECT_EQ(statuses, (std::set<std::string>{"terjadwal", "berlangsung", "selesai", "batal"}));
  EXPECT_GE(coming, 2);
  EXPECT_GE(past, 2);
}

TEST_F(RecordsTest, AgendaSearchesTheTitleAndOrdersAsThePagesTwoButtonsSay) {
  std::string token = token_for("zakat@sorvek.test");
  // Both hits are titled "Rapat Pengurus Bulanan", so the search ignores case.
  EXPECT_EQ(agenda("search=rapat", token)["meta"]["total"], 2);

  auto field = [&](const std::string& query, const char* key) {
    std::vector<std::string> out;
    // The page is kept in a variable because, before C++23, looping straight over
    // agenda(...)["items"] would walk a reference into a temporary that is already destroyed.
    const json page = agenda(query, token);
    for (const auto& e : page["items"]) out.push_back(e[key]);
    return out;
  };
  // Without a title sort the agenda is a calendar: "Terbaru" (also when absent) newest first,
  // "Terlama" oldest first, whatever the titles.
  std::vector<std::string> newest = field("", "start_time");
  ASSERT_EQ(newest.size(), 8u);
  // Ascending when read backwards means newest first when read forwards; equal start times are
  // allowed.
  EXPECT_TRUE(std::is_sorted(newest.rbegin(), newest.rend())) << json(newest);
  EXPECT_NE(field("", "title"), field("sort=a-z", "title")) << "the seed's titles are not in time order";
  EXPECT_EQ(field("order=terbaru", "start_time"), newest);
  // An unknown order falls back to newest first instead of being refused.
  EXPECT_EQ(field("order=bogus", "start_time"), newest);
  std::vector<std::string> oldest(newest.rbegin(), newest.rend());
  EXPECT_EQ(field("order=terlama", "start_time"), oldest);

  // A chosen title sort: titles in the "A-Z"/"Z-A" order, the entries of one title newest or
  // oldest first within it.
  auto order = [&](const std::string& query) {
    std::vector<std::string> out;
    const json page = agenda(query, token);
    for (const auto& e : page["items"]) {
      std::string title = e["title"];
      // Two meetings share this title, so the titles alone could not show their order. The
      // finished one is marked "(lalu)" and the other "(depan)".
      if (title == "Rapat Pengurus Bulanan") title += e["status"] == "selesai" ? " (lalu)" : " (depan)";
      out.push_back(title);
    }
    return out;
  };
  // Within the shared title the coming meeting stands first, as its start is the later one.
  const std::vector<std::string> a_z_newest = {"Kajian Rutin Ba'da Subuh",
                                               "Kajian Tafsir Al-Qur'an",
                                               "Kerja Bakti Membersihkan Masjid",
                                               "Pengajian Ibu-Ibu",
                                               "Rapat Pengurus Bulanan (depan)",
                                               "Rapat Pengurus Bulanan (lalu)",
                                               "Santunan Anak Yatim",
                                               "Tabligh Akbar"};
  EXPECT_EQ(order("sort=a-z"), a_z_newest);
  EXPECT_EQ(order("sort=a-z&order=terbaru"), a_z_newest);
  // An unknown sort counts as a-z, while an absent one gives the calendar order checked above.
  EXPECT_EQ(order("sort=bogus&order=bogus"), a_z_newest);

  std::vector<std::string> a_z_oldest = a_z_newest;
  // Only the two meetings at positions 4 and 5 change places; the other titles occur once, so the
  // time order cannot move them.
  std::swap(a_z_oldest[4], a_z_oldest[5]);
  EXPECT_EQ(order("sort=a-z&order=terlama"), a_z_oldest);

  // Reversing the list turns the titles around and the pair of meetings too. Z-A with newest first
  // is therefore the reverse of A-Z with oldest first, not of A-Z with newest first.
  std::vector<std::string> z_a_newest(a_z_oldest.rbegin(), a_z_oldest.rend());
  EXPECT_EQ(order("sort=z-a"), z_a_newest);
  std::vector<std::string> z_a_oldest(a_z_newest.rbegin(), a_z_newest.rend());
  EXPECT_EQ(order("sort=z-a&order=terlama"), z_a_oldest);
}

TEST_F(RecordsTest, AgendaRolesTreasurerWritesOnlyTheSuperAdminDeletes) {
  std::string treasurer = token_for("bendahara@sorvek.test");
  Reply created = call("POST", "/agenda", treasurer, new_entry("Buka Puasa Bersama"));
  ASSERT_EQ(created.status, 201) << created.body;
  std::string id = created.body["data"]["id"];
  EXPECT_TRUE(created.body["data"]["speaker_name"].is_null());
  // A body with the status alone is enough for an update.
  EXPECT_EQ(call("PUT", "/agenda/" + id, treasurer, json{{"status", "selesai"}}).body["data"]["status"], "selesai");
  EXPECT_EQ(call("DELETE", "/agenda/" + id, treasurer).status, 403);

  for (const char* email : {"zakat@sorvek.test", "sekretaris@sorvek.test"}) {
    std::string token = token_for(email);
    EXPECT_EQ(call("POST", "/agenda", token, new_entry("X")).status, 403) << email;
    // The entry exists and the body is valid, so 403 here is about the role and not a 404 or 422.
    EXPECT_EQ(call("PUT", "/agenda/" + id, token, new_entry("X")).status, 403) << email;
  }

  std::string admin = token_for("admin@sorvek.test");
  EXPECT_EQ(call("DELETE", "/agenda/" + id, admin).status, 200);
  EXPECT_EQ(call("DELETE", "/agenda/" + id, admin).status, 404);
}

TEST_F(RecordsTest, AgendaTimesAreKeptAsUtcTextsAndCheckedForOrder) {
  std::string token = token_for("admin@sorvek.test");
  json body = new_entry("Kajian Malam");
  // Two client forms at once: a T with milliseconds and Z, and a text without seconds. Both come
  // back with a space and full seconds, and the hour is not shifted.
  body["start_time"] = "2024-07-10T13:00:00.000Z";
  body["end_time"] = "2024-07-10 15:30";
  Reply created = call("POST", "/agenda", token, body);
  ASSERT_EQ(created.status, 201) << created.body;
  EXPECT_EQ(created.body["data"]["start_time"], "2024-07-10 13:00:00");
  EXPECT_EQ(created.body["data"]["end_time"], "2024-07-10 15:30:00");

  struct Case {
    const char* key;
    json value;
  };
  // One fault per case on an otherwise valid entry. 30 February has the right shape but is no
  // calendar day, so checking the digits alone would let it through.
  const Case cases[] = {
      {"title", ""},
      {"start_time", nullptr},
      {"start_time", "2024-02-30 10:00:00"},
      {"start_time", "besok pagi"},
      {"end_time", "2024-07-10 02:59:59"},  // before the start at 03:00
      {"type", "konser"},
      {"status", "ditunda"},
  };
  for (const auto& c : cases) {
    json bad = new_entry("Salah");
    bad[c.key] = c.value;
    Reply r = call("POST", "/agenda", token, bad);
    EXPECT_EQ(r.status, 422) << c.key << "=" << c.value;
    EXPECT_TRUE(r.body["errors"].contains(c.key)) << r.body;
  }
}

// Calls the parser directly. An empty result means the text was refused, which is also the answer
// to empty input.
TEST(RecordsTimes, ClientTimesAreRewrittenToOneUtcForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Fractions of a second are cut off. An offset such as +07:00 is refused, not converted to
  // 2024-07-09 20:00:15, and so are hour 24, minute 60, month 13 and a date without a time.
  const Case cases[] = {
      {"2024-07-10 03:00:00", "2024-07-10 03:00:00"},
      {"2024-07-10T03:00", "2024-07-10 03:00:00"},
      {"2024-07-10T03:00:15Z", "2024-07-10 03:00:15"},
      {"2024-07-10T03:00:15.123Z", "2024-07-10 03:00:15"},
      {"2024-07-10T03:00:15+07:00", ""},
      {"2024-07-10 24:00:00", ""},
      {"2024-07-10 03:60", ""},
      {"2024-13-01 03:00", ""},
      {"2024-07-10", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sorvek::devserver::normalise_utc_time(c.in), c.out) << c.in;
  }
}

TEST(RecordsSummaries, TheDashboardCountsItemsAndSeesTheComingEntries) {
  // No HTTP server is involved: the queries run on the store's own database inside store.run.
  sorvek::devserver::Store store({":memory:", false, true, kNow});
  json stats = store.run([](sorvek::devserver::Db& db) { return sorvek::devserver::inventaris_stats(db); });
  // Five broken items against the two rusak_berat ones found by the filter test: lighter damage
  // counts as broken too.
  EXPECT_EQ(stats, (json{{"total_items", 15}, {"good_items", 10}, {"broken_items", 5}}));

  // The caller passes the window's start and end; this is the same three-day span as in the seed
  // agenda test.
  json coming = store.run(
      [](sorvek::devserver::Db& db) { return sorvek::devserver::upcoming_agenda(db, kNow, kNow + 3 * 24 * 3600); });
  ASSERT_EQ(coming.size(), 2u);
  EXPECT_EQ(coming[0]["title"], "Kajian Rutin Ba'da Subuh");
  EXPECT_EQ(coming[1]["title"], "Rapat Pengurus Bulanan");
}

}  // namespace
