#pragma once

namespace vireloom::test {

// A remote configuration for summarising runs: one language ("en") and a detail prompt that names
// the chapter, so that a test reads which chapter each request asked for.
inline constexpr const char* kSummarizingRemoteConfig = R"JSON({
  "model_configs": {"main":"m-main","search":"m-search","text2speech":{"voice":"v","style":0,"speed":1,"stability":0.5,"similarity_boost":0.75}},
  "country_configs": [{"id":"en","language":"English"}],
  "prompt_configs": {
    "search_text": {"system":"S","user":"replace_user_input"},
    "search_category": {"system":"SC","user":"replace_category"},
    "suggestion_book": {"system":"SS","user":"replace_book_titles"},
    "load_more": {"system":"L","user":"replace_loadmore"},
    "sum_key_idea_chapter": {"system":"SK","user":"K replace_chapter_title"},
    "sum_detail_chapter": {"system":"SD","user":"Summarize \"replace_chapter_title\" in detail"},
    "get_book": {"system":"SG","user":"replace_book_title"}}
})JSON";

// A remote configuration for new books: one language ("en"), one choice of each option, and a
// book-details prompt that names the book, its author and the language.
inline constexpr const char* kNewBookRemoteConfig = R"({
  "model_configs": {"main":"m","search":"s","text2speech":{"voice":"v","style":0,"speed":1,"stability":0.5,"similarity_boost":0.75}},
  "country_configs": [{"id":"en","language":"English"}],
  "options_summarize": {"format":[{"id":"f1","title":"Detailed","value":"detail"}],
                        "length":[{"id":"l1","title":"Short","value":"short"}],
                        "tone":[{"id":"t1","title":"Friendly","value":"friendly"}]},
  "prompt_configs": {"search_text":{"system":"","user":""},"search_category":{"system":"","user":""},
    "suggestion_book":{"system":"","user":""},"load_more":{"system":"","user":""},
    "sum_key_idea_chapter":{"system":"","user":""},"sum_detail_chapter":{"system":"","user":""},
    "get_book":{"system":"Book details as JSON","user":"replace_book_title by replace_book_author in replace_language"}}
})";

}  // namespace vireloom::test
