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

    void Watch(char market, const std::string &code);
    void Update(const QuoteView &quote);
    void CountNotification(char market);
    void Notice(const std::string &text);
    void SetStatusLine(const std::string &text) { status_ = text; }

    // Visits each row with its market and code, to set its rise/fall speed.
    template <class Visit> void ForEachRow(Visit visit) {
        for (Row &row : rows_) visit(row.market, row.code, &row.speed, &row.hasSpeed);
    }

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
    };
    Row *Find(char market, const std::string &code);

    bool interactive_;
    std::chrono::steady_clock::time_point start_;
    std::vector<Row> rows_;
    std::map<char, int> byMarket_;
    std::vector<std::string> notices_;
    std::string status_;
};

// The market's name as the board shows it.
const char *MarketName(char market);

} // namespace velohost
