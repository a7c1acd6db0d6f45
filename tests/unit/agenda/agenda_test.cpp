// The agenda family on the shared record tests, and the list replies only its record has.
#include "support/record_family_tests.h"

namespace sorvek::testing {
namespace {

// The agenda's own test below is added to the `RecordLists` suite, so this one line instantiates
// it along with the shared tests.
SORVEK_RECORD_FAMILY_SUITES(Agenda, agenda_family());

TEST_P(RecordLists, TheAgendaListIsReadFromItsOwnPlace) {
  const Family& f = GetParam();
  std::string one_entry = json::array({f.record("r1", "2024-01-01 00:00:00")}).dump();
  // Besides the place `f.wrap` uses, the list accepts both keys at the top of the reply. The same
  // object one level down, under `data`, is refused and the cache answers.
  std::string at_top = R"({"items":)" + one_entry + R"(,"meta":)" + kMeta + "}";
  json empty_start = f.record("r1", "");
  json null_start = f.record("r1", "x");
  // Empty text is a valid start time, but null is not, and it costs the page.
  null_start["start_time"] = nullptr;
  expect_shapes_of_r1(f, {
                             {"items and meta at the top", 200, at_top, true},
                             {"items and meta under data without agendas", 200, R"({"data":)" + at_top + "}", false},
                             {"an empty start_time", 200, f.wrap(json::array({empty_start}).dump(), kMeta), true},
                             {"a null start_time", 200, f.wrap(json::array({null_start}).dump(), kMeta), false},
                         });
}

}  // namespace
}  // namespace sorvek::testing
