// The live board: one row per watched code with its latest quote, and the notices and
// counts of the session, drawn in the terminal a few times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quote_view.h"

namespace velohost {

class Board {
public:
    explicit Board(bool interactive) : interactive_(interactive), start_(std::chrono::steady_clock::now()) {}
    // start: when the host started, for the times shown.
    Board(bool interactive, std::chrono::steady_clock::time_point start) : interactive_(interactive), start_(start) {}

    void Watch(char market, const std::string &code);
    void Update(const QuoteView &quote);
    void CountNotification(char market);
    // A notice; one already shown is not repeated but counted on its line.
    void Notice(const std::string &text);
    // Level-2: the order book of the first code of each of these markets is drawn in full.
    void ShowDepth(bool on) { depth_ = on; }
    void SetStatusLine(const std::string &text) { status_ = text; }

    // Visits each row with its market and code, to set its rise/fall speed.
    template <class Visit> void ForEachRow(Visit visit) {
        for (Row &row : rows_) visit(row.market, row.code, &row.speed, &row.hasSpeed);
    }
    // The order book the store holds for a row (10 levels of a raw quote record).
    void SetBook(char market, const std::string &code, const QuoteView &book);

    // Draws the board; a terminal gets it in place, a pipe a plain snapshot.
    void Draw();

    int TotalNotifications() const;
    const std::map<char, int> &NotificationsByMarket() const { return byMarket_; }
    double ElapsedSeconds() const;

private:
    struct Row {
        char market;
        std::string code;
        QuoteView quote;
        bool seen = false;
        double speed = 0;
        bool hasSpeed = false;
        int updates = 0;
        QuoteView book; // levels of the raw record
        bool hasBook = false;
    };
    struct NoticeLine {
        double at;
        std::string text;
        int count;
    };
    std::string DepthSection() const;
    Row *Find(char market, const std::string &code);

    bool interactive_;
    std::chrono::steady_clock::time_point start_;
    std::vector<Row> rows_;
    std::map<char, int> byMarket_;
    std::vector<NoticeLine> notices_;
    bool depth_ = false;
    std::string status_;
};

// The market's name as the board shows it.
const char *MarketName(char market);

} // namespace velohost
