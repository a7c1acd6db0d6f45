// The host's one JSON reader: whole texts only, nesting bounded before any walk can overflow.
#include <gtest/gtest.h>

#include <algorithm>

#include "ground/json_text.h"
#include "ground/kv_store.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inner = "") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

bool whole_characters(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(JsonText, ReadsWholeValuesNestedUpToTheBound) {
  using Kind = JsonText::Kind;
  struct Case {
    std::string name;
    std::string text;
    Kind kind;
  };
  const std::string objects = nested(kMaxJsonDepth, "{\"a\":", "}", "1");
  const std::string objects_too_deep = nested(kMaxJsonDepth + 1, "{\"a\":", "}", "1");
  const std::vector<Case> cases = {
      {"flat object", R"({"b":1,"a":[true,null]})", Kind::value},
      {"arrays at the bound", nested(kMaxJsonDepth), Kind::value},
      {"one past the bound", nested(kMaxJsonDepth + 1), Kind::too_deep},
      // The crash seen in the field; also unclosed, which the bound meets before the end does.
      {"a hundred thousand deep", nested(100000), Kind::too_deep},
      {"unclosed and deep", std::string(100000, '['), Kind::too_deep},
      {"objects at the bound", objects, Kind::value},
      {"objects past the bound", objects_too_deep, Kind::too_deep},
      {"empty", "", Kind::invalid},
      {"trailing characters", "{} x", Kind::invalid},
      {"html", "<html>hi</html>", Kind::invalid},
      {"lone surrogate", R"({"name":"Lone \ud83d"})", Kind::invalid},
  };
  for (const auto& c : cases) {
    auto read = read_json_text(c.text);
    EXPECT_EQ(read.kind, c.kind) << c.name;
    EXPECT_EQ(static_cast<bool>(read), c.kind == Kind::value) << c.name;
    EXPECT_EQ(read.error.empty(), c.kind == Kind::value) << c.name << ": " << read.error;
    EXPECT_EQ(parse_json_text(c.text).has_value(), c.kind == Kind::value) << c.name;
    EXPECT_EQ(carry_json_text(c.text).has_value(), c.kind == Kind::value) << c.name;
  }
  EXPECT_EQ(read_json_text(R"({"b":1,"a":[true,null]})").value, (json{{"a", {true, nullptr}}, {"b", 1}}));
  EXPECT_EQ(read_json_text(nested(kMaxJsonDepth + 1)).error, "nested deeper than 512 levels");
  // The message quotes what it last read; a long string is cut, never inside a character.
  std::string long_string = "\"";
  for (int i = 0; i < 500; ++i) long_string += "\xC3\xA9";  // é
  const std::string long_error = read_json_text(long_string + "\\q\"").error;
  ASSERT_TRUE(long_error.ends_with("...")) << long_error;
  EXPECT_LE(long_error.size(), 243u);
  EXPECT_TRUE(whole_characters(long_error)) << long_error;
}

bool ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The page reads the answer's text with JSON.parse: it must mean the same value, and stay ASCII so
// that the engine keeps it one byte a character.
TEST(JsonText, AnswersReachThePageAsAsciiTextOfTheSameValue) {
  const std::vector<std::string> texts = {
      R"({"name":"Andr\u00e9","city":"Bandung"})",
      "{\"name\":\"Andr\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x95\x8C\",\"n\":[1,2.5,null,true]}",  // é — 🕌
      "\xEF\xBB\xBF{\"bom\":\"\xE2\x82\xAC\"}",                                             // a byte order mark
      "  [\"\\\"\\\\\xC2\xA0\"]  ",
  };
  for (const auto& text : texts) {
    auto expected = parse_json_text(text);
    ASSERT_TRUE(expected) << text;
    auto carried = carry_json_text(text);
    ASSERT_TRUE(carried) << text;
    EXPECT_TRUE(is_carried_json_text(*carried));
    EXPECT_EQ(carried_value(*carried), *expected) << text;
    for (const std::string& answer : {answer_text(*carried), answer_text(*expected)}) {
      EXPECT_TRUE(ascii(answer)) << answer;
      EXPECT_FALSE(answer.starts_with("\xEF\xBB\xBF")) << answer;
      EXPECT_EQ(parse_json_text(answer), expected) << answer;
    }
  }
  // Past U+FFFF a character is a pair of escapes, as JSON.parse reads it.
  EXPECT_EQ(answer_text(json("\xF0\x9F\x95\x8C")), R"("\ud83d\udd4c")");
  EXPECT_EQ(answer_text(*carry_json_text("\"\xF0\x9F\x95\x8C\"")), R"("\ud83d\udd4c")");
  // Any other value is what it was, a text that is not JSON no carried text.
  EXPECT_EQ(carried_value(json{{"a", 1}}), (json{{"a", 1}}));
  EXPECT_FALSE(is_carried_json_text(json::binary({1, 2})));
}

TEST(JsonText, AStoredFileNestedTooDeepIsReadAsAnEmptyStore) {
  TempDir dir;
  const auto file = dir.path() / "store.json";
  std::ofstream(file) << "{\"a\":" << nested(100000) << "}";
  KvStoreService service(dir.path(), nullptr);
  auto store = service.open("store.json");
  ASSERT_TRUE(store.ok()) << store.error_text();
  EXPECT_FALSE((*store)->get("a").has_value());
}

}  // namespace
}  // namespace sorvek::testing
