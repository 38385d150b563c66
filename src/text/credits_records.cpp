// Our credits, one text line per record, read item by item through CreditsTable::readItem.
// Empty items are pauses: each leaves the credit band empty for about a second. The chatter
// that is not in English is Turkish, written without its accented letters.

#include "text/credits_table.h"

namespace {

// The opening: who made what, and the thanks.
constexpr const char* announcement =
    "Mavrik, presents, a game, PD game that is, by, Mavrik, graphix by, Mavrik, programming by";
constexpr const char* thanks =
    "Mavrik, everything else by, Mavrik, many thanx to, Mavrik, and all beta testers";
constexpr const char* testers = "Tilki, Karga, Baykus, Sincap, Kartal, Gece, Firtina, Duman, Zebo";
constexpr const char* lastTesterAndWaiting = "Yaban,,, still here,,,, heh,,, ok,,,,, heh,,, ok,,,";
constexpr const char* again = "here we go again,";

// The second part: the title, then talk of the cheat codes hidden in the game.
constexpr const char* titleAndYear = "Ruk,,,, was written,,,, last year,,,, heh,,,";
constexpr const char* cheatCodeTalk =
    "by the way,,, there are, hidden cheat codes,,, in the game,,, no we wont tell,,"
    " you have to find, them yourself,,, good luck,";
constexpr const char* hintTalk =
    "just one hint,,, look at the,, title screen,,, very closely,,"
    " simdi de turkce, oyunda gizli,, hileler var, bulursan, bize yaz,";
constexpr const char* oneCheatCode = "iste bir tane,,,,, heh,,,, Mavrik, presents, a cheat code,,,,,,,";
constexpr const char* denial = ",,,,,,,,, NOT,,,,,,,,,,,, he he,,,,,,,,,, ok,";
constexpr const char* maybeThereIs =
    "yok yok, saka yaptik, hile falan yok, ama belki de var, kim bilir, aramaya devam,"
    " iyi eglenceler,";
constexpr const char* farewell =
    ",,, hala burada misin,,, gercekten mi,,, cok sabirlisin,,, peki o zaman,,,"
    " see you,,, hosca kal,,, basa donuyoruz,,,, .end.";

}  // namespace

const std::vector<std::string>& CreditsTable::ourRecords() {
    // The opening runs twice, and its first record a third time before the second part.
    static const std::vector<std::string> records = {
        announcement,
        thanks,
        testers,
        lastTesterAndWaiting,
        again,
        announcement,
        thanks,
        testers,
        lastTesterAndWaiting,
        again,
        announcement,
        titleAndYear,
        cheatCodeTalk,
        hintTalk,
        oneCheatCode,
        denial,
        maybeThereIs,
        farewell,
    };
    return records;
}
