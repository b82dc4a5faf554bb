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

}  // namespace vireloom::test
