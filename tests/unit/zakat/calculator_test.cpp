/*
 * Checks the zakat calculation at two levels. The first test parses JSON payloads, reads them into
 * the calculator's input and compares the result with exact text, covering odd numbers and unknown
 * types. The second goes through the host's command registry, where it checks that the answer
 * comes inline and that malformed payloads are refused with exact messages. The calculation needs
 * no server, and the last check confirms that no request was made.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/host_fixture.h"
#include "zakat/calculator.h"

namespace sorvek::testing {
namespace {

// The payload must be readable in every case, even when ok is false; that flag concerns only the
// calculation that follows.
struct CalcCase {
  const char* payload;
  const char* expected;  // the reply as JSON text, or the failure text
  bool ok;
};

TEST(ZakatCalculator, InputsGiveTheirResult) {
  // For maal the result is the amount times 0.025, so 1000000 gives 25000.0; the long digits for
  // 33 pin the multiplication, as dividing by 40 would print 0.825. For fitrah it is jiwa times
  // nominal_per_jiwa, and amount is ignored: 2 times 10 is 20.0. Text that is not wholly a number
  // counts as 0, except that a missing or unreadable jiwa counts as 1. NaN and infinities,
  // including the overflowing 1e400, appear as null because JSON has no form for them.
  const CalcCase cases[] = {
      {R"({"type":"maal","amount":"1000000"})", R"({"amount":25000.0})", true},
      {R"({"type":"maal","amount":"33"})", R"({"amount":0.8250000000000001})", true},
      {R"({"type":"maal","amount":"1234567"})", R"({"amount":30864.175000000003})", true},
      {R"({"type":"maal","amount":"-100"})", R"({"amount":-2.5})", true},
      {R"({"type":"maal","amount":"+1e3"})", R"({"amount":25.0})", true},
      {R"({"type":"maal","amount":".5"})", R"({"amount":0.0125})", true},
      {R"({"type":"maal"})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":""})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":"1.000.000"})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":"Rp100"})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":" 100"})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":"1,5"})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":"."})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":"1e"})", R"({"amount":0.0})", true},
      {R"({"type":"maal","amount":"NaN"})", R"({"amount":null})", true},
      {R"({"type":"maal","amount":"-Infinity"})", R"({"amount":null})", true},
      {R"({"type":"maal","amount":"1e400"})", R"({"amount":null})", true},
      {R"({"type":"fitrah","jiwa":"3","nominal_per_jiwa":"45000"})", R"({"amount":135000.0})", true},
      {R"({"type":"fitrah","jiwa":"2.5","nominal_per_jiwa":"45000"})", R"({"amount":112500.0})", true},
      {R"({"type":"fitrah","nominal_per_jiwa":"45000"})", R"({"amount":45000.0})", true},
      {R"({"type":"fitrah","jiwa":"dua","nominal_per_jiwa":"45000"})", R"({"amount":45000.0})", true},
      {R"({"type":"fitrah"})", R"({"amount":0.0})", true},
      {R"({"type":"fitrah","amount":"1000","jiwa":"2","nominal_per_jiwa":"10"})", R"({"amount":20.0})", true},
      {R"(["maal","100",null,null])", R"({"amount":2.5})", true},
      {R"({"type":"Maal","amount":"100"})", "Invalid zakat type", false},
      {R"({"type":"zakat_maal"})", "Invalid zakat type", false},
      {R"({"type":"maal "})", "Invalid zakat type", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    auto payload = zakat::read_calculation_payload(json::parse(c.payload));
    // An unknown type still passes this step, since the reader only needs it to be a string;
    // calculate_zakat is what rejects it.
    ASSERT_TRUE(payload.ok()) << payload.error_text();
    auto r = zakat::calculate_zakat(*payload);
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r->dump() : r.error_text());
    if (c.ok) {
      // Comparing dumped text rather than JSON values keeps 25000.0 distinct from 25000 and lets a
      // non-finite result be matched as null.
      EXPECT_EQ(r->dump(), c.expected);
    } else {
      EXPECT_EQ(r.error_text(), c.expected);
    }
  }
}

class CalculatorCommand : public HostTest {};

TEST_F(CalculatorCommand, AnswersBeforeTheRegistryReturnsAndRefusesBadPayloads) {
  std::optional<Result<json>> answer;
  ASSERT_TRUE(host->invoke("calculate_zakat", {{"payload", {{"type", "maal"}, {"amount", "1000000"}}}},
                           [&](Result<json> r) { answer.emplace(std::move(r)); }));
  // Nothing waits between invoke and this check. If the command were moved to another thread,
  // answer could still be empty here, and the callback could later write to a local that is gone.
  ASSERT_TRUE(answer.has_value()) << "inline command answered after handle() returned";
  ASSERT_TRUE(answer->ok());
  EXPECT_EQ((*answer)->dump(), R"({"amount":25000.0})");

  struct Refusal {
    json args;
    std::string text;
  };
  // These fail while the arguments are read, before any calculation. An array payload must have
  // exactly four elements, so one and five are both refused, each with its own wording, and a
  // number is not converted to a string.
  const Refusal refusals[] = {
      {json::object(),
       "invalid args `payload` for command `calculate_zakat`: command calculate_zakat missing required key payload"},
      {{{"payload", {{"amount", "1"}}}}, "invalid args `payload` for command `calculate_zakat`: missing field `type`"},
      {{{"payload", {{"type", "maal"}, {"amount", 1000000}}}},
       "invalid args `payload` for command `calculate_zakat`: invalid type: integer `1000000`, expected a string"},
      {{{"payload", json::array({"maal"})}},
       "invalid args `payload` for command `calculate_zakat`: invalid length 1, expected struct "
       "ZakatCalculationPayload with 4 elements"},
      {{{"payload", json::array({"maal", nullptr, nullptr, nullptr, nullptr})}},
       "invalid args `payload` for command `calculate_zakat`: invalid length 5, expected fewer elements in array"},
      {{{"payload", "maal"}},
       "invalid args `payload` for command `calculate_zakat`: invalid type: string \"maal\", expected struct "
       "ZakatCalculationPayload"},
  };
  for (const auto& r : refusals) {
    auto out = call("calculate_zakat", r.args);
    ASSERT_FALSE(out.ok()) << r.args.dump();
    EXPECT_EQ(out.error_text(), r.text);
  }
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace sorvek::testing
