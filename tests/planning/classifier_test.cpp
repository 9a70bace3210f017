/*
 * Pins down how task text is sorted into an effort level by looking for keywords inside its
 * lower-cased form. The first test feeds whole sentences to the classifier, the second checks the
 * lower-casing alone, and the third checks the two keyword tables, whose entries have to be lower
 * case already to be found in lowered text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "classifier.h"

using namespace nuvel::planning;

TEST(Classifier, ClassifiesByKeywordContainment) {
  struct Case {
    const char* text;
    const char* effort;
  } cases[] = {
      {"LLAMAR al banco", "baja"},
      {"Preparar la presentación y llamar al cliente", "alta"},  // high outweighs low
      {"Ordenar el armario", "media"},
      {"Planchar camisas", "alta"},  // "plan", no word boundaries
      {"Recall the supplier", "baja"},
      {"Mi cuaderno notebook", "baja"},
      {"ÜBERPRÜFEN der Zahlen", "alta"},
      {"GIESSEN", "media"},  // lower-cases to "giessen", not "gießen"
      {"gießen", "baja"},
      {"e\xCC\x81"
       "crire",
       "media"},  // decomposed é does not match "écrire"
      {"écrire une lettre", "alta"},
      {"報告書を書く", "alta"},
      {"전화하기", "baja"},
      {"Email al proveedor", "baja"},
      {"Pagar la tesis", "alta"},
      {"Pick up the kids", "baja"},
      {"pick  up the kids", "media"},
      {"RENDEZ-VOUS chez le médecin", "baja"},
      {"Apresentação do cliente", "alta"},
      {"Algo RÁPIDO", "baja"},  // Á lower-cases to the precomposed á of "rápid"
      {"12345 !!", "media"},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_effort(c.text), c.effort) << c.text;
}

TEST(Classifier, LowerCasingUsesTheFullContextualMapping) {
  EXPECT_EQ(lower_case("\xC4\xB0"), "i\xCC\x87");  // U+0130 -> i + U+0307
  EXPECT_EQ(lower_case("ΟΔΟΣ ΣΑΣ"), "οδος σας");   // final sigma at word ends
  EXPECT_EQ(lower_case("ÉCRIRE 日本 한국"), "écrire 日本 한국");
  EXPECT_EQ(lower_case(""), "");
}

TEST(Classifier, KeywordTablesAreLowerCaseAndDisjoint) {
  // The range's two ends come from separate calls, so the accessor must hand back the same
  // container each time.
  std::set<std::string_view> high(high_effort_words().begin(), high_effort_words().end());
  std::set<std::string_view> low(low_effort_words().begin(), low_effort_words().end());
  for (auto w : high) {
    EXPECT_EQ(lower_case(w), w);
    // Looking up the high words in the low set is enough, since an overlap would show from either
    // side.
    EXPECT_EQ(low.count(w), 0u) << w;
  }
  for (auto w : low) EXPECT_EQ(lower_case(w), w);
}
