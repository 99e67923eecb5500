// The search driven through `think` on real positions: mate scores, draws by stalemate,
// repetition and the fifty-move rule, the hash move first, the window arithmetic of the
// two drivers, the abort, node counts that repeat exactly.
#include <vector>

#include "search_support.h"

using namespace search_support;

namespace {

class Search : public ::testing::Test {
protected:
    void SetUp() override { reset_search(); }
};

// A search of a position to a depth with every pruning switch on (delta margin 200).
void search_pruned(const char* fen, unsigned depth)
{
    reset_search();
    nulling_move = razor = futility = lmr = 1;
    delta = 200;
    set_position(fen);
    search_to(depth);
}

TEST_F(Search, FindsMatesWithExactScores)
{
    struct Case {
        const char* fen;
        unsigned depth;
        int score;            // mated at ply p scores p - 10000 for the mated side
        const char* first;    // the only mating first move, or null when several mate
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 10000 - 1, "a1a8"},
        {"2r3k1/5ppp/8/8/8/8/5PPP/2R1R1K1 w - - 0 1", 3, 10000 - 1, "c1c8"},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 4, 10000 - 3, nullptr},
        {"8/6k1/8/8/8/8/R7/1R4K1 w - - 0 1", 6, 10000 - 5, nullptr},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 6, 10000 - 5, "f6a6"},
        // The side to move gets mated: in 3 plies (dark mates with its second move).
        {"7k/8/8/8/8/8/8/RR4K1 b - - 0 1", 7, -(10000 - 6), nullptr},
        // The mate on the hundredth half-move is a mate, not a draw by the fifty-move rule.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", 3, 10000 - 1, "a1a8"},
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        search_to(k.depth);
        EXPECT_EQ(last_score, k.score) << k.fen;
        EXPECT_NE(pv[0][0].u, 0u) << k.fen;
        if (k.first) {
            EXPECT_EQ(text_of(pv[0][0]), k.first) << k.fen;
        }
        EXPECT_EQ(ply, 0);
    }
}

}  // namespace

namespace {

// Makes moves given as text at the current ply, as the search would (ply grows).
void play_in_search(const std::vector<const char*>& moves)
{
    for (const char* text : moves) {
        gen();
        Move found{};
        for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
            if (std::string(move_str(gen_dat[i].m)) == text) found = gen_dat[i].m;
        ASSERT_NE(found.u, 0u) << text;
        ASSERT_TRUE(makemove(found)) << text;
    }
}

void start_clock()
{
    start_time = get_ms();
    max_time = UNLIMITED_TIME;
    rest_nodes = nodes;
    follow_pv = 0;
}

TEST_F(Search, MateAtPlyThreeScoresPlyMinusInfinity)
{
    set_position("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    play_in_search({"a2a7", "h8g8", "b1b8"});
    start_clock();
    EXPECT_EQ(search_nw(-10000, 10000, 8, 1), 3 - 10000);
}

// A mate found in a position P and kept in the table keeps its distance when P comes back at
// another ply: P searched at the root of one search and reached two plies deep in another
// (Q and two king moves), in both orders. The table holds both searches' entries.
TEST_F(Search, MateDistancesSurviveATranspositionToAnotherPly)
{
    struct Case {
        const char* p;
        const char* q;
        std::vector<const char*> q_to_p;
        int depth;  // quarter plies
        int mate;   // the score of P searched at the root
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "6k1/8/8/8/8/8/R7/1R5K w - - 0 1", {"h1g1", "g8h8"}, 16,
         10000 - 3},
        {"7k/8/8/8/8/8/8/RR4K1 b - - 0 1", "6k1/8/8/8/8/8/8/RR5K b - - 0 1", {"g8h8", "h1g1"}, 28,
         -(10000 - 6)},
    };
    for (const Case& k : cases) {
        const int two_deeper = k.mate > 0 ? k.mate - 2 : k.mate + 2;
        for (int p_first = 0; p_first <= 1; ++p_first) {
            reset_search();
            for (int step = 0; step < 2; ++step) {
                const bool at_root = (step == 0) == (p_first == 1);
                set_position(at_root ? k.p : k.q);
                if (!at_root) play_in_search(k.q_to_p);
                start_clock();
                EXPECT_EQ(search_nw(-10000, 10000, k.depth, 1), at_root ? k.mate : two_deeper)
                    << k.p << (at_root ? " at the root" : " two plies deep") << ", step " << step;
                while (ply > 0) takeback();
            }
        }
        // A whole search of P after the table kept the entries of the deeper one: the
        // score and the first move of a mate in the right number of plies.
        reset_search();
        set_position(k.q);
        play_in_search(k.q_to_p);
        start_clock();
        search_nw(-10000, 10000, k.depth, 1);
        while (ply > 0) takeback();
        HashClear();
        set_position(k.p);
        search_to(k.depth / 4);
        EXPECT_EQ(last_score, k.mate) << k.p;
    }
}

TEST_F(Search, StalemateScoresTheContemptValue)
{
    // Qg6 stalemates the bare king: the side to move has no legal move and is not in check.
    set_position("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1");
    play_in_search({"g5g6"});
    start_clock();
    eval();
    const int draw = contempt_factor(0, 0);
    EXPECT_EQ(search_nw(-10000, 10000, 8, 1), draw);
    EXPECT_GT(-eval(), 500);  // not the static score of the lost position

    // From the position before, the engine mates instead of stalemating.
    set_position("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1");
    search_to(3);
    EXPECT_EQ(last_score, 10000 - 1);
    EXPECT_EQ(text_of(pv[0][0]), "g5g7");
}

TEST_F(Search, RepetitionScoresTheContemptValueForTheEngine)
{
    // Nf3 Nf6 Ng1 Ng8 from the start: the start position again, in the opening, where the
    // engine (the side to move at the root) counts a draw as -50. The node is scored for
    // its own side to move: -50 when that is the engine, +50 when it is the opponent.
    struct Case {
        int game_moves;  // of the four, made before the search starts
        int score;       // of the repeated position's node, for its side to move
    };
    const Case cases[] = {
        {3, 50},   // the engine (Black) repeats: a loss of half a pawn for it
        {2, -50},  // the opponent (Black, in the search) repeats against the engine
    };
    const std::vector<const char*> moves = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const Case& k : cases) {
        reset_search();
        set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        play_in_search({moves.begin(), moves.begin() + k.game_moves});
        ply = 0;
        play_in_search({moves.begin() + k.game_moves, moves.end()});
        start_clock();
        eval();
        ASSERT_EQ(Stage, 0);
        EXPECT_EQ(search_nw(-10000, 10000, 8, 1), k.score) << k.game_moves;
    }

    // One half-move fewer in the window: no repetition is looked for (fifty - cnt_nm <= 3),
    // so the opponent's node is searched instead of scoring the draw's +50.
    takeback();
    ply = 0;
    fifty = 2;
    play_in_search({"f6g8"});
    start_clock();
    EXPECT_NE(search_nw(-10000, 10000, 4, 1), 50);
}

TEST_F(Search, FiftyMoveRuleDrawsEverythingButAMate)
{
    struct Case {
        const char* fen;
        const char* move;  // made at ply 1; the node after it is searched
        bool mate;         // the node is checkmate, which the rule does not draw
    };
    const Case cases[] = {
        // Queen against bare king: lost for the side to move, yet a draw by the rule.
        {"4k3/8/8/8/8/8/8/3QK3 w - - 99 80", "e1e2", false},
        // Checkmated on the hundredth half-move: the mate stands.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "a1a8", true},
        // A counter of 98 before the move: no rule at all.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 80", "a1a8", true},
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        play_in_search({k.move});
        start_clock();
        eval();
        EXPECT_EQ(search_nw(-10000, 10000, 8, 1), k.mate ? 1 - 10000 : contempt_factor(0, 0)) << k.fen;
    }
}

TEST_F(Search, HashMoveIsSearchedFirstAtTheRoot)
{
    // A shallow entry from an earlier search: too shallow to decide, but its move leads,
    // a promotion with its own piece.
    struct Case {
        const char* fen;
        const char* move;
        const char* counts;  // "stat01: time nodes depth left total move"
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a2a3", " 1 21 22 a2a3"},
        {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8R", " 1 6 7 a7a8R"},
        {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8Q", " 1 6 7 a7a8Q"},
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        HashInsert(hashcode, 0, (uint16_t)hash_move_of(move_of(k.move)), 0, 2);
        HashClear();
        analyzing = 1;
        const std::string out = capture_stdout([] { search_to(1); });
        analyzing = 0;
        const size_t at = out.find("stat01: ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string first_line = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(first_line.find(k.counts), std::string::npos) << first_line;
    }
}

// The progress lines of mode 1 ("depth score time nodes pv"), in order.
std::vector<std::pair<int, int>> progress_scores(const std::string& out)
{
    std::vector<std::pair<int, int>> r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int d, v, t, n;
        char rest;
        if (line.find("->") == std::string::npos && sscanf(line.c_str(), "%d %d %d %d%c", &d, &v, &t, &n, &rest) == 5)
            r.emplace_back(d, v);
    }
    return r;
}

TEST_F(Search, AspirationWindowFailsLowOnTheLowerEdgeThenWidens)
{
    // The side to move is a queen down; the previous score was 30: window (-70, 130).
    set_position("4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
    last_score = 30;
    max_depth = 2;
    stop_depth = 1;
    const auto lines = progress_scores(capture_stdout([] { think(1); }));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(1, -70));  // fail-hard: the lower edge itself
    EXPECT_EQ(lines[1].first, 1);
    EXPECT_LT(lines[1].second, -500);
    EXPECT_EQ(lines.back().first, 2);
    EXPECT_EQ(stop_depth, 3);
}

TEST_F(Search, AspirationWindowFailsHighThenKeepsAlpha)
{
    set_position("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    last_score = 30;
    max_depth = 1;
    stop_depth = 1;
    const auto lines = progress_scores(capture_stdout([] { think(1); }));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(lines[0].second, 130);
    EXPECT_GT(lines[1].second, 500);
    EXPECT_EQ(last_score, lines[1].second);
}

TEST_F(Search, MtdfFirstPassSearchesBelowTheGuessAndConverges)
{
    set_position("4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
    max_depth = 1;
    stop_depth = 1;
    const int exact = [] {
        think(0);
        return last_score;
    }();
    reset_search();
    set_position("4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
    start_clock();
    int g = 0;
    const auto lines = progress_scores(capture_stdout([&] { g = mtdf(1, 30, 1); }));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(1, -70));  // (g - 100, g) failed low on its edge
    EXPECT_EQ(g, exact);
    EXPECT_EQ(lines.back().second, g);
}

TEST_F(Search, MtdfDriverFindsTheSameMate)
{
    emtdf = 1;
    set_position("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    search_to(4);
    EXPECT_EQ(last_score, 10000 - 3);
    EXPECT_EQ(stop_depth, 1);  // this driver never advances it
}

struct Snapshot {
    int color_[64], piece_[64], side_, castle_, ep_, fifty_, hply_, ply_;
    uint64_t key;
    static Snapshot take()
    {
        Snapshot s;
        memcpy(s.color_, color, sizeof color);
        memcpy(s.piece_, piece, sizeof piece);
        s.side_ = side;
        s.castle_ = castle;
        s.ep_ = ep;
        s.fifty_ = fifty;
        s.hply_ = hply;
        s.ply_ = ply;
        s.key = hashcode;
        return s;
    }
    bool operator==(const Snapshot& o) const
    {
        return !memcmp(color_, o.color_, sizeof color_) && !memcmp(piece_, o.piece_, sizeof piece_) &&
               side_ == o.side_ && castle_ == o.castle_ && ep_ == o.ep_ && fifty_ == o.fifty_ &&
               hply_ == o.hply_ && ply_ == o.ply_ && key == o.key;
    }
};

bool is_legal_root_move(Move m)
{
    gen();
    return is_generated(m) && is_legal(m);
}

TEST_F(Search, TimeUpReturnsBestMoveWithBoardBackAtRoot)
{
    for (int pruning = 0; pruning <= 1; ++pruning) {
        reset_search();
        nulling_move = razor = futility = lmr = pruning;
        delta = pruning ? 200 : 0;
        check_nodes = 1000;
        set_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        play_in_search({"e1g1", "h3g2"});  // two game moves in the history
        ply = 0;
        gen();
        const Snapshot before = Snapshot::take();
        // A fresh search cut short, possibly within its first iteration.
        max_time = 150;
        const unsigned t0 = get_ms();
        search_to(40);
        EXPECT_LT(get_ms() - t0, 2000u);
        EXPECT_EQ(stop_search, 1);
        EXPECT_TRUE(Snapshot::take() == before);
        EXPECT_EQ(cnt_nm, 0);
        EXPECT_TRUE(pv[0][0].u == 0 || is_legal_root_move(pv[0][0])) << text_of(pv[0][0]);

        // Two iterations completed, then a continuation cut short: the move stands.
        max_time = UNLIMITED_TIME;
        search_to(2);
        ASSERT_EQ(stop_depth, 3);
        max_depth = 40;
        max_time = 150;
        think(0);
        EXPECT_EQ(stop_search, 1);
        EXPECT_TRUE(Snapshot::take() == before);
        EXPECT_EQ(cnt_nm, 0);
        EXPECT_GE(stop_depth, 3);
        EXPECT_TRUE(is_legal_root_move(pv[0][0])) << text_of(pv[0][0]);
    }
}

TEST_F(Search, PendingInputStopsTheSearchAndStaysForTheFrontEnd)
{
    set_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Snapshot before = Snapshot::take();
    type_input("\n.\n");  // line ends and XBoard's status request do not stop a search
    search_to(2);
    EXPECT_EQ(stop_search, 0);
    type_input("quit\n");
    search_to(40);
    EXPECT_EQ(stop_search, 1);
    EXPECT_TRUE(Snapshot::take() == before);
    char word[16];
    ASSERT_EQ(input_read_word(word, sizeof word), 1);
    EXPECT_STREQ(word, "quit");
}

TEST_F(Search, RootWithoutLegalMovesEndsEveryIteration)
{
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", -10000},  // checkmated at the root
        {"7k/5K2/6Q1/8/8/8/8/8 b - - 0 1", 0},          // stalemated, endgame contempt
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        last_score = 30;
        const auto lines = progress_scores(capture_stdout([] { search_to(3, 1); }));
        EXPECT_EQ(stop_depth, 4) << k.fen;
        EXPECT_EQ(pv[0][0].u, 0u) << k.fen;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::make_pair(3, k.score)) << k.fen;
    }
}

TEST_F(Search, RootFoundInTableFromAnEarlierSearchStillGetsAMove)
{
    set_position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    // A deep exact entry for this very position, kept from an earlier search.
    HashInsert(hashcode, 15, NO_HASH_MOVE, 200, 2);
    HashClear();
    search_to(3);
    EXPECT_TRUE(is_legal_root_move(pv[0][0])) << text_of(pv[0][0]);
}

TEST_F(Search, SameSearchAfterResetCountsSameNodes)
{
    const char* fens[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (int pruning = 0; pruning <= 1; ++pruning) {
        for (const char* fen : fens) {
            int counts[2];
            Move best[2];
            for (int run = 0; run < 2; ++run) {
                reset_search();
                nulling_move = razor = futility = lmr = pruning;
                delta = pruning ? 200 : 0;
                set_position(fen);
                search_to(4);
                counts[run] = nodes;
                best[run] = pv[0][0];
            }
            EXPECT_EQ(counts[0], counts[1]) << fen;
            EXPECT_EQ(best[0].u, best[1].u) << fen;
        }
    }
}

TEST_F(Search, PruningSwitchesCountTheirWork)
{
    set_position("r2q1r1k/pb3p1p/2n1p2Q/5p2/8/3B2N1/PP3PPP/R3R1K1 w - - 0 1");
    search_to(5);
    EXPECT_EQ(null_stat + razor_cut + futility_cut + lmr_nodes + delta_cut, 0);
    const int plain = nodes;

    search_pruned("r2q1r1k/pb3p1p/2n1p2Q/5p2/8/3B2N1/PP3PPP/R3R1K1 w - - 0 1", 5);
    EXPECT_GT(null_stat, 0);
    EXPECT_GT(futility_cut, 0);
    EXPECT_GT(lmr_nodes, 0);
    EXPECT_GE(lmr_nodes, lmr_cut);
    EXPECT_GT(delta_cut, 0);
    EXPECT_LT(nodes, plain);
}

// `positions` counts the moves the search makes; `nodes` also counts the root itself, its
// re-searches, every exchange evaluation and every pruned move.
TEST_F(Search, PositionsCountTheMovesTheSearchMakes)
{
    struct Case {
        const char* fen;
        int positions;  // searched to depth 1: the root's legal moves, no capture or check after any
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 3},
        {"7k/8/8/8/8/8/6PP/4K2R w K - 0 1", 12},  // castling, rook, king and pawn moves
    };
    for (const Case& c : cases) {
        reset_search();
        set_position(c.fen);
        mtdf_window = 20000;  // no aspiration re-search, which would make root moves again
        search_to(1);
        EXPECT_EQ(positions, c.positions) << c.fen;
        EXPECT_GT(nodes, positions) << c.fen;
    }

    // With every pruning on, the moves pruned and the exchange evaluations are nodes but
    // no positions.
    search_pruned("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 5);
    EXPECT_GT(delta_cut, 0);
    EXPECT_GE((long long)nodes - positions, (long long)futility_cut + delta_cut);
}

TEST_F(Search, NoDeltaPruningInTheEndgame)
{
    delta = 200;
    set_position("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    search_to(5);
    EXPECT_EQ(CurrentStage, 3);
    EXPECT_EQ(delta_cut, 0);
}

TEST_F(Search, QuiescenceWithoutCapturesStandsOnTheEvaluation)
{
    set_position("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    start_clock();
    const int e = eval();
    // Evaluation above alpha: exact; below alpha: alpha itself, an upper bound.
    struct Case {
        int alpha, beta, result, type;
    };
    const Case cases[] = {{e - 50, e + 50, e, 2}, {e + 10, e + 50, e + 10, 0}, {e - 60, e - 10, e, 1}};
    for (const Case& k : cases) {
        HashReset();
        EXPECT_EQ(quiesce_nw(k.alpha, k.beta), k.result);
        const HashEntry* h = HashFind(hashcode);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ((int)h->type, k.type);
        EXPECT_EQ((int)h->depth, 0);
        EXPECT_EQ((int)h->score, k.result);
    }
}

TEST_F(Search, QuiescenceIgnoresMainSearchEntriesAndCapsExactAtBeta)
{
    set_position("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    start_clock();
    const int e = eval();
    HashInsert(hashcode, (int16_t)(e + 300), NO_HASH_MOVE, 8, 2);  // a main-search entry
    EXPECT_EQ(quiesce_nw(e - 50, e + 50), e);
    HashInsert(hashcode, (int16_t)(e + 300), NO_HASH_MOVE, 0, 2);  // exact, above beta
    EXPECT_EQ(quiesce_nw(e - 50, e + 50), e + 50);
}

}  // namespace

namespace {

// The console's "mat" command: nodes and line cleared, then the search from the root.
std::string run_mate_search(const char* fen, int moves, int* found)
{
    set_position(fen);
    nodes = 0;
    memset(pv, 0, sizeof pv);
    start_time = get_ms();
    return capture_stdout([&] { *found = mat_search(2 * moves, 1, side ^ 1, 1); });
}

// The lines of mating moves: "Found!" is followed by the line ending in "#".
std::vector<std::string> mating_lines(const std::string& out)
{
    std::vector<std::string> r;
    std::istringstream in(out);
    std::string line;
    bool next = false;
    while (std::getline(in, line)) {
        if (next) r.push_back(line);
        next = line.rfind("Found! (", 0) == 0;
    }
    return r;
}

// A move that takes the lead after the first one failed to: its null-window search raised the
// score, and the search at the full window that follows gives it its line, which the node
// keeps (with the move to ponder on at the root).
TEST_F(Search, MoveThatTakesTheLeadLateKeepsItsLine)
{
    // Quiescence: the queen's capture of the rook (the first by victim and attacker) loses
    // the queen to the pawn; the pawn's capture of the knight, recaptured, wins.
    const char* captures = "6k1/5p1p/6p1/5n1r/4P3/8/8/3Q2K1 w - - 0 1";
    set_position(captures);
    start_clock();
    quiesce_nw(-10000, 10000);
    EXPECT_EQ(text_of(pv[0][0]), "e4f5");
    EXPECT_GE(pv_length[0], 2);

    // The main search, with a king move as the hash move: the capture of the queen comes
    // after it and leads with a line of the whole depth.
    reset_search();
    set_position("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    HashInsert(hashcode, 0, (uint16_t)hash_move_of(move_of("e1f1")), 0, 2);
    start_clock();
    search_nw(-10000, 10000, 12, 1);
    EXPECT_EQ(text_of(pv[0][0]), "d1d5");
    EXPECT_GE(pv_length[0], 3);

    // The root: the same captures at depth 1, the line printed after the full-window search.
    reset_search();
    set_position(captures);
    const std::string out = capture_stdout([] { search_to(1, 1); });
    EXPECT_EQ(text_of(pv[0][0]), "e4f5");
    EXPECT_GE(pv_length[0], 2);
    EXPECT_NE(out.find(" 1. e4f5 " + text_of(pv[0][1])), std::string::npos) << out;
}

TEST_F(Search, QuiescenceInCheckSearchesTheEvasions)
{
    struct Case {
        const char* fen;
        int low, high;  // the score lies in [low, high]
    };
    const Case cases[] = {
        // Checkmated: the mate score at this ply, however the material stands.
        {"R5k1/5ppp/8/8/8/8/8/Q5K1 b - - 0 1", -10000, -10000},
        // A queen up and in check from a knight that forks it: every evasion loses the
        // queen, so the side is worse off than the knight's side (no queen to stand on).
        {"7k/7p/8/8/8/Q7/2n5/4K3 w - - 0 1", -700, -150},
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        start_clock();
        ASSERT_TRUE(in_check(side)) << k.fen;
        const int v = quiesce_nw(-10000, 10000);
        EXPECT_GE(v, k.low) << k.fen;
        EXPECT_LE(v, k.high) << k.fen;
        EXPECT_EQ(ply, 0);
    }
}

TEST_F(Search, FutilityNeverPrunesAPromotion)
{
    // Light has no more than its pawns and a king; the promotion on b8 (no check) brings a
    // queen. With the margin far below alpha every quiet move is futile, but not this one.
    set_position("8/1P5k/8/8/8/8/P7/6K1 w - - 0 1");
    start_clock();
    futility = 1;
    CurrentStage = 1;
    eval();
    const int alpha = mat_balance() + 320 + 50;
    EXPECT_GT(search_nw(alpha, alpha + 1, 4, 1), alpha);
    EXPECT_EQ(ply, 0);
}

TEST_F(Search, MateSearchReportsEveryMatingFirstMove)
{
    int found = 0;
    const std::string out = run_mate_search("6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1", 1, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(mating_lines(out), (std::vector<std::string>{"a1a8 #", "e1e8 #"})) << out;
    EXPECT_NE(out.find("info depth 2 currmove a1a2 currmovenumber "), std::string::npos) << out;
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(hply, 0);
}

TEST_F(Search, MateSearchDoesNotSpendDepthOnChecks)
{
    // Qg8+ Rxg8 Nf7#: three plies, found with the depth of a mate in one.
    int found = 0;
    const std::string out = run_mate_search("5r1k/6pp/7N/8/8/8/Q7/6K1 w - - 0 1", 1, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(mating_lines(out), (std::vector<std::string>{"a2g8 f8g8 h6f7 #"})) << out;
}

TEST_F(Search, MateSearchIgnoresStalemateAndFinishedGames)
{
    int found = 0;
    std::string out = run_mate_search("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", 1, &found);
    EXPECT_EQ(found, 1);
    for (const std::string& line : mating_lines(out)) EXPECT_EQ(line.find("g5g6"), std::string::npos) << line;
    EXPECT_NE(out.find("g5g7 #"), std::string::npos) << out;

    out = run_mate_search("8/6k1/8/8/8/8/R7/1R4K1 w - - 0 1", 1, &found);  // needs three moves
    EXPECT_EQ(found, 0);
    EXPECT_EQ(out.find("Found!"), std::string::npos);
    out = run_mate_search("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 2, &found);  // already mated
    EXPECT_EQ(found, 0);
    EXPECT_EQ(out.find("Found!"), std::string::npos);
}

// Key of the position after a root move, without leaving it made.
uint64_t key_after(const char* text)
{
    const Move m = move_of(text);
    EXPECT_TRUE(makemove(m)) << text;
    const uint64_t k = hashcode;
    takeback();
    ply = 0;
    return k;
}

TEST_F(Search, PonderPicksThePromotionTheTextNames)
{
    struct Case {
        const char* text;
        const char* pondered;  // as parse_move reads it
        const char* other;
    };
    const Case cases[] = {{"e7e8", "e7e8q", "e7e8n"}, {"e7e8n", "e7e8n", "e7e8q"}, {"e7e8N", "e7e8n", "e7e8q"},
                          {"e7e8r", "e7e8r", "e7e8q"}};
    for (const Case& k : cases) {
        reset_search();
        set_position("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
        const uint64_t pondered = key_after(k.pondered), other = key_after(k.other);
        max_depth = 1;
        int depth = 0;
        const std::string out = capture_stdout([&] { depth = do_ponder(k.text); });
        EXPECT_EQ(out.rfind(std::string("Ponder move ") + k.text + "\n", 0), 0u) << out;
        EXPECT_EQ(depth, 2);
        EXPECT_NE(HashFind(pondered), nullptr) << k.text;
        EXPECT_EQ(HashFind(other), nullptr) << k.text;
        EXPECT_EQ(side, LIGHT);
        EXPECT_EQ(hply, 0);
        EXPECT_EQ(ply, 0);
        EXPECT_EQ(first_move[1] - first_move[0], 4 + 3);  // the root list is back
        EXPECT_EQ(max_time, UNLIMITED_TIME);
    }
}

TEST_F(Search, PonderWithoutAMoveReturnsOne)
{
    set_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    const Snapshot before = Snapshot::take();
    max_time = 5000;
    for (const char* text : {"", "e7", "e2e4", "z9e5", "e1g1", "e8e7"}) {
        std::string out = capture_stdout([&] { EXPECT_EQ(do_ponder(text), 1) << text; });
        EXPECT_EQ(out, "") << text;
        EXPECT_EQ(anticipedmove, 0);
        EXPECT_TRUE(Snapshot::take() == before) << text;
    }
    EXPECT_EQ(max_time, 5000u);
}

TEST_F(Search, ExpectedMovePlayedResumesAtThePonderedDepth)
{
    set_position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    max_depth = 4;
    strcpy(anti_move, "f1b5");
    int resume = 0;
    capture_stdout([&] { resume = do_ponder(anti_move); });
    ASSERT_EQ(resume, 5);
    const int pondered_nodes = nodes;

    // The opponent plays it: the front end makes the move and searches on.
    ASSERT_TRUE(makemove(move_of("f1b5")));
    ply = 0;
    gen();
    anticipedmove = 1;
    stop_depth = resume;
    max_depth = 5;
    const auto lines = progress_scores(capture_stdout([] { think(1); }));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().first, 5);
    EXPECT_GT(nodes, pondered_nodes);  // the statistics carry on
    EXPECT_EQ(stop_depth, 6);
}

}  // namespace

namespace {

// The lines of a search printed in mode 1: the lead lines ("d->plies score time nodes line",
// printed when a root move takes the lead, before and after its full-window search) and
// the progress lines ("d score time nodes line", at the end of each root search).
struct SearchLine {
    bool lead;
    int depth, score;
    unsigned nodes;
    std::string move;  // the first move of the line
};

std::vector<SearchLine> search_lines(const std::string& out)
{
    std::vector<SearchLine> lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        int d, p, v, t;
        unsigned n;
        char rest;
        const size_t at = text.find("1. ");
        const std::string move = at == std::string::npos ? "" : text.substr(at + 3, text.find_first_of(" !", at + 3) - at - 3);
        if (sscanf(text.c_str(), "%d->%d %d %d %u%c", &d, &p, &v, &t, &n, &rest) == 6)
            lines.push_back({true, d, v, n, move});
        else if (sscanf(text.c_str(), "%d %d %d %u%c", &d, &v, &t, &n, &rest) == 5)
            lines.push_back({false, d, v, n, move});
    }
    return lines;
}

// A moment to stop a search at, and the move that should be played then.
struct StopPoint {
    unsigned nodes = 0;
    std::string move, before;  // the move expected, and the one that led before it
};

// A later root move takes the lead: its two lead lines, with a full-window search between
// them (the node count grew). Stopped in between, the search plays that move.
StopPoint in_a_re_search(const std::vector<SearchLine>& lines)
{
    std::string leader;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const SearchLine &a = lines[i], &b = lines[i + 1];
        if (a.lead && b.lead && a.move == b.move && a.depth == b.depth && b.nodes > a.nodes + 1 &&
            !leader.empty() && a.move != leader)
            return {a.nodes + 1, a.move, leader};
        if (a.lead) leader = a.move;
    }
    return {};
}

// A root move fails high at once, its null-window search above beta (a mate, or a bound from
// the table): the root search ends with a progress line, and the same iteration starts
// again with that move first. Stopped as it starts again, the search plays that move.
StopPoint after_a_fail_high(const std::vector<SearchLine>& lines)
{
    std::string leader;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const SearchLine &p = lines[i], &next = lines[i + 1];
        if (p.lead) {
            leader = p.move;
            continue;
        }
        if (next.lead && next.depth == p.depth && !leader.empty() && next.move != leader)
            return {p.nodes + 1, next.move, leader};
    }
    return {};
}

// A root move that takes the lead is the move to play from then on, even when the search
// is stopped before its full-window search ends. The stop comes from a node budget, polled at
// every node, so the stopped search repeats the whole one exactly up to that point.
TEST_F(Search, RootMoveThatTakesTheLeadIsPlayedWhenTheSearchStops)
{
    struct Case {
        const char* fen;
        unsigned depth;
        StopPoint (*find)(const std::vector<SearchLine>&);
    };
    const Case cases[] = {
        {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", 4, in_a_re_search},
        // The mate on d8 comes after moves within the first window (-100, 100).
        {"6k1/pp3ppp/8/8/8/8/n4PPP/3R2K1 w - - 0 1", 2, after_a_fail_high},
    };
    for (const Case& k : cases) {
        reset_search();
        set_position(k.fen);
        const std::string out = capture_stdout([&] { search_to(k.depth, 1); });
        const StopPoint stop = k.find(search_lines(out));
        ASSERT_NE(stop.nodes, 0u) << k.fen << "\n" << out;

        reset_search();
        set_position(k.fen);
        check_nodes = 1;
        search_node_limit = stop.nodes;
        capture_stdout([&] { search_to(k.depth, 1); });
        search_node_limit = 0;
        EXPECT_EQ(stop_search, 1);
        EXPECT_EQ(text_of(pv[0][0]), stop.move) << k.fen << ", stopped at node " << stop.nodes << " after "
                                                << stop.before;
    }
}

}  // namespace
