/*
 * Checks LibraryTree, which builds a folder tree from a flat list of playlists and answers four
 * kinds of question. It says which rows are visible for a source, a query and a set of open
 * folders. It also says which selected ids are folders, which playlists a selection expands to,
 * and which leaves sit under a folder. Most checks build a fresh tree from folderLibrary() and
 * compare against a data table. rowsText turns the visible rows into one string, so a single
 * comparison checks order, depth and ids together.
 */
#include "State/LibraryTree.h"
#include "TestSupport/Records.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;
using test::folderLibrary;
using test::idSet;

namespace {

// Broken folder data: a folder inside itself, a loop of two folders under a
// root, and an id used twice.
QList<PlaylistDTO> brokenLibrary()
{
    using enum PlaylistSourceId;
    // Order matters here: the first "a" and the first "leaf" come before their repeats, and the
    // last check expects playlist("a") to give the first entry's name.
    return {
        test::playlist("root", apple, "Root", true),
        test::playlist("a", apple, "Loop A", true, "root"),
        test::playlist("b", apple, "Loop B", true, "a"),
        test::playlist("a", apple, "Loop A again", true, "b"), // repeats "a" inside its own subtree
        test::playlist("leaf", apple, "Leaf", false, "b"),
        test::playlist("self", apple, "Self", true, "self"),
        test::playlist("leaf", apple, "Leaf twice", false, "root"),
    };
}

// Each row holds a depth and an index into tree.playlists(). The row is indented two spaces per
// depth level, so a depth-2 "jazznight" becomes "    jazznight". Rows are joined with '|', and no
// rows give an empty string.
QString rowsText(const LibraryTree& tree, const QList<LibraryTree::Row>& rows)
{
    QStringList parts;
    for (const LibraryTree::Row& row : rows)
        parts.append(QString(row.depth * 2, u' ') + tree.playlists()[row.index].id);
    return parts.join(u'|');
}

} // namespace

class TestLibraryTree : public QObject {
    Q_OBJECT

private slots:
    // The expected parses trim surrounding blanks and match a source prefix without regard to
    // case. The prefix counts only at the very start. In "apple:spotify:mix" the first prefix sets
    // the scope and the second is also dropped from the query.
    void filterParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scope"); // -1 all sources
        QTest::addColumn<QString>("query");

        QTest::newRow("plain") << " Rock\t" << -1 << "Rock";
        QTest::newRow("prefix alone") << "spotify:" << int(PlaylistSourceId::spotify) << "";
        QTest::newRow("capitals and blanks") << "APPLE:  jazz  " << int(PlaylistSourceId::apple) << "jazz";
        QTest::newRow("apple then spotify prefix") << "apple:spotify:mix" << int(PlaylistSourceId::apple) << "mix";
        // Unlike the tab trimmed in "plain", a trailing line break stays in the query.
        QTest::newRow("line breaks are kept") << "apple: a\n" << int(PlaylistSourceId::apple) << "a\n";
        QTest::newRow("prefix not at the start") << "my apple: mix" << -1 << "my apple: mix";
    }
    void filterParsing()
    {
        QFETCH(QString, text);
        QFETCH(int, scope);
        QFETCH(QString, query);
        const LibraryTree::Filter filter = LibraryTree::Filter::parse(text);
        // An empty scope maps to -1, so the int column can also express "all sources".
        QCOMPARE(filter.scope ? int(*filter.scope) : -1, scope);
        QCOMPARE(filter.query, query);
    }

    // From the expected rows, "sets" holds warm, peak and old, and old holds jazznight. "jazz" and
    // "empty" are top-level in one source, while rock and gym (holding tempo) belong to the other.
    void visibleRows_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QString>("rows");

        const int apple = int(PlaylistSourceId::apple);
        const int spotify = int(PlaylistSourceId::spotify);
        QTest::newRow("closed folders hide their children") << apple << "" << QStringList {} << "sets|jazz|empty";
        QTest::newRow("an open folder shows its children one level deeper")
            << apple << "" << QStringList { "sets" } << "sets|  warm|  peak|  old|jazz|empty";
        QTest::newRow("a child stays hidden under a closed parent")
            << apple << "" << QStringList { "old" } << "sets|jazz|empty";
        QTest::newRow("two levels open") << apple << "" << QStringList { "sets", "old" }
                                         << "sets|  warm|  peak|  old|    jazznight|jazz|empty";
        // Matching ignores case, shows each match with all its ancestor folders open whatever the
        // expanded set says, and drops non-matching rows such as "empty".
        QTest::newRow("query: matches with their folders, all open")
            << apple << "JAZZ" << QStringList {} << "sets|  old|    jazznight|jazz";
        QTest::newRow("query: a folder matching by name shows without its non-matching children")
            << spotify << "gym" << QStringList {} << "gym";
        QTest::newRow("query: nothing matches") << spotify << "zzz" << QStringList { "gym" } << "";
        // Opening "sets", which belongs to the other source, adds no rows here.
        QTest::newRow("one source only") << spotify << "" << QStringList { "gym", "sets" } << "rock|gym|  tempo";
    }
    void visibleRows()
    {
        QFETCH(int, source);
        QFETCH(QString, query);
        QFETCH(QStringList, expanded);
        QFETCH(QString, rows);
        const LibraryTree tree(folderLibrary());
        QCOMPARE(rowsText(tree, tree.visibleRows(PlaylistSourceId(source), query, idSet(expanded))), rows);
    }

    // Names and queries typed or stored composed or decomposed, matched in the
    // locale's letter case.
    void queryMatchesEquivalentForms_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");

        // The same text is given once with precomposed letters and once with base letters followed
        // by combining accents. The rows below expect either form to find the other.
        const QString composed = QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e");
        const QString decomposed = QStringLiteral("Cre\u0300me bru\u0302le\u0301e");
        QTest::newRow("composed name, composed query") << "en_US" << composed << "br\u00fbl\u00e9e" << true;
        QTest::newRow("decomposed name, composed query")
            << "en_US" << decomposed << "br\u00fbl\u00e9e" << true;
        QTest::newRow("composed name, decomposed query")
            << "en_US" << composed << "bru\u0302le\u0301e" << true;
        QTest::newRow("decomposed name, capital composed query")
            << "en_US" << decomposed << "CR\u00c8ME" << true;
        // Accents are not folded away, so plain letters do not match accented ones.
        QTest::newRow("an unaccented query misses accented letters")
            << "en_US" << decomposed << "creme" << false;
        QTest::newRow("a lone accent misses a composed letter") << "en_US" << composed << "\u0300" << false;
        // Case is folded by the default locale's rules, so the Turkish dotless and dotted i pair
        // with their own capitals.
        QTest::newRow("dotless i: Turkish capital I") << "tr_TR"
                                                      << "Istanbul Gece"
                                                      << "\u0131stanbul" << true;
        QTest::newRow("dotted i: Turkish capital \u0130") << "tr_TR"
                                                          << "\u0130zmir"
                                                          << "izmir" << true;
        QTest::newRow("English capital I is a dotted i") << "en_US"
                                                         << "Istanbul Gece"
                                                         << "istanbul" << true;
    }
    void queryMatchesEquivalentForms()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // The default locale is global state. The scope guard restores it even when a failing
        // QCOMPARE returns early, so one row cannot change the locale seen by later rows or tests.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        const LibraryTree tree(QList { test::playlist("p", PlaylistSourceId::apple, name, false) });
        QCOMPARE(rowsText(tree, tree.visibleRows(PlaylistSourceId::apple, query, {})), matches ? "p" : "");
    }

    // The expected sets show that expandFolders replaces each selected folder with every
    // non-folder below it, and drops the folders themselves, including "old". Ids that are not
    // folders, even unknown ones, are kept as they are.
    void folderSelection_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("expanded");

        QTest::newRow("a folder gives every playlist inside it, at any depth")
            << QStringList { "sets" } << QStringList { "sets" } << QStringList { "warm", "peak", "jazznight" };
        QTest::newRow("other selected playlists stay")
            << QStringList { "rock", "gym" } << QStringList { "gym" } << QStringList { "rock", "tempo" };
        QTest::newRow("an empty folder gives nothing") << QStringList { "empty" } << QStringList { "empty" }
                                                        << QStringList {};
        QTest::newRow("ids of nothing are kept, playlists alone change nothing")
            << QStringList { "gone", "jazz" } << QStringList {} << QStringList { "gone", "jazz" };
    }
    void folderSelection()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expanded);
        const LibraryTree tree(folderLibrary());
        QCOMPARE(tree.selectedFolders(idSet(selection)), idSet(folders));
        QCOMPARE(tree.expandFolders(idSet(selection)), idSet(expanded));
    }

    // Leaves come in library order, and a non-folder id has no descendants.
    void leavesInLibraryOrder()
    {
        const LibraryTree tree(folderLibrary());
        QCOMPARE(tree.descendantLeafIds("sets"), (QStringList { "warm", "peak", "jazznight" }));
        QVERIFY(tree.descendantLeafIds("jazz").isEmpty());
    }

    void sectionsAndCounts()
    {
        const LibraryTree tree(folderLibrary());
        QCOMPARE(tree.sources(), (QList { PlaylistSourceId::apple, PlaylistSourceId::spotify }));
        // Four non-folders in this source: warm, peak, jazznight and jazz.
        QCOMPARE(tree.playlistCount(PlaylistSourceId::apple), 4); // folders are not counted
        QCOMPARE(tree.playlistCount(PlaylistSourceId::spotify), 2);
        // A playlist whose parent id is absent still registers its source, yet it does not count
        // as a root.
        QVERIFY(LibraryTree(QList { test::playlist("x", PlaylistSourceId::spotify, "X", false, "nowhere") })
                    .sources()
                    .contains(PlaylistSourceId::spotify));
        QVERIFY(!LibraryTree(QList { test::playlist("x", PlaylistSourceId::spotify, "X", false, "nowhere") }).hasRoots());
    }

    void brokenFoldersEndAndListEachIdOnce()
    {
        const LibraryTree tree(brokenLibrary());
        const QSet<QString> everything { "root", "a", "b", "self" };
        // With every folder open, the walk ends at the loop. The second "a", the self-parented
        // "self" and the repeated "leaf" under root never appear, and no id is listed twice.
        QCOMPARE(rowsText(tree, tree.visibleRows(PlaylistSourceId::apple, "", everything)),
            "root|  a|    b|      leaf");
        // "loop" matches both loop folders' names, and root appears as their ancestor.
        QCOMPARE(rowsText(tree, tree.visibleRows(PlaylistSourceId::apple, "loop", {})), "root|  a|    b");
        QCOMPARE(tree.descendantLeafIds("root"), QStringList { "leaf" });
        QCOMPARE(tree.descendantLeafIds("self"), QStringList {});
        // "self" is dropped because it holds nothing, so only the one leaf reached from root
        // remains.
        QCOMPARE(tree.expandFolders({ "root", "self" }), QSet<QString> { "leaf" });
        QCOMPARE(tree.playlist("a")->name, QStringLiteral("Loop A"));
    }
};

MIVO_TEST_GUILESS(TestLibraryTree)
#include "tst_librarytree.moc"
