/*
 * Chooses a QScintilla lexer for a language id and translates that lexer's styles into highlight
 * classes. One table of factories serves both the creation and the existence check, so the two
 * cannot disagree; languages described only by keyword lists are merged into it. Style translation
 * is separate: it searches a style's description with an ordered list of patterns. The tables are
 * built on first use and stay unchanged afterwards.
 */
#include "ui/screens/editor/editor_lexers.h"

#include "ui/screens/editor/qsci.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>

namespace quorindal {
namespace {

// Primary keywords, then types and built-ins (the lexer's second set).
struct Keywords {
  // Both point at string literals, which live as long as the program, so the struct can be copied
  // freely. Words are separated by spaces.
  const char* primary;
  const char* secondary;
};

// Each key becomes an id in lexers() and also the name its lexer reports, so adding a row here is
// all a further C-like language needs.
const QHash<QString, Keywords>& cLikeKeywords() {
  static const QHash<QString, Keywords> table = {
      {"go",
       {"break case chan const continue default defer else fallthrough for func go goto if import interface map "
        "package range return select struct switch type var true false nil iota",
        "bool byte complex64 complex128 error float32 float64 int int8 int16 int32 int64 rune string uint uint8 "
        "uint16 uint32 uint64 uintptr any append cap close copy delete len make new panic print println recover"}},
      {"rust",
       {"as async await break const continue crate dyn else enum extern false fn for if impl in let loop match mod "
        "move mut pub ref return self Self static struct super trait true type unsafe use where while",
        "bool char f32 f64 i8 i16 i32 i64 i128 isize str u8 u16 u32 u64 u128 usize String Vec Option Result Box Some "
        "None Ok Err"}},
      {"swift",
       {"associatedtype class deinit enum extension fileprivate func import init inout internal let open operator "
        "private protocol public rethrows static struct subscript typealias var break case continue default defer do "
        "else fallthrough for guard if in repeat return switch where while as catch false is nil self Self super "
        "throw throws true try async await",
        "Int Double Float Bool String Character Array Dictionary Set Optional Any AnyObject Void"}},
      {"kotlin",
       {"as break class continue do else false for fun if in interface is null object package return super this "
        "throw true try typealias val var when while by catch constructor companion data enum finally import init "
        "internal lateinit open override private protected public sealed suspend",
        "Any Boolean Byte Char Double Float Int Long Nothing Short String Unit Array List Map Set"}},
      {"dart",
       {"abstract as assert async await break case catch class const continue covariant default deferred do dynamic "
        "else enum export extends extension external factory false final finally for get if implements import in is "
        "late library mixin new null on operator part required rethrow return set static super switch sync this "
        "throw true try typedef var void while with yield",
        "int double num bool String List Map Set Future Stream Object dynamic"}},
      {"scala",
       {"abstract case catch class def do else extends false final finally for forSome if implicit import lazy match "
        "new null object override package private protected return sealed super this throw trait try true type val "
        "var while with yield given using enum then",
        "Int Long Double Float Boolean Char String Unit Any AnyRef Nothing Option Some None List Seq Map"}},
      {"groovy",
       {"as assert break case catch class const continue def default do else enum extends false final finally for "
        "goto if implements import in instanceof interface new null package return super switch this throw throws "
        "trait true try var while",
        "boolean byte char double float int long short void String Object List Map"}},
      {"gradle",
       {"as assert break case catch class continue def default do else enum extends false final finally for if "
        "import in instanceof new null return super switch this throw true try while",
        "apply plugins dependencies repositories implementation api testImplementation task buildscript allprojects "
        "subprojects android"}},
      {"protobuf",
       {"syntax package import option message enum service rpc returns repeated optional required oneof map "
        "reserved extensions extend to max stream public weak true false",
        "double float int32 int64 uint32 uint64 sint32 sint64 fixed32 fixed64 sfixed32 sfixed64 bool string bytes"}},
      {"typescript",
       {"abstract any as async await break case catch class const constructor continue debugger declare default "
        "delete do else enum export extends false finally for from function get if implements import in infer "
        "instanceof interface is keyof let module namespace never new null of package private protected public "
        "readonly return set static super switch this throw true try type typeof undefined unique var void while with "
        "yield",
        "boolean number string symbol object bigint unknown Array Promise Record Partial Readonly Map Set"}},
  };
  return table;
}

// The C++ lexer with another language's words.
class KeywordLexer final : public QsciLexerCPP {
 public:
  // The words are copied into byte arrays because the overrides below return raw pointers; those
  // stay valid for as long as the lexer lives.
  KeywordLexer(QString language, Keywords words, QObject* parent)
      : QsciLexerCPP(parent), language_(language.toUtf8()), primary_(words.primary), secondary_(words.secondary) {}
  // Points into a member. Converting the name here instead would return a pointer into a temporary
  // that is already gone.
  const char* language() const override { return language_.constData(); }
  // QScintilla numbers keyword sets from 1. Other sets return null instead of asking the base
  // class, which keeps the C++ lexer's own lists out of these languages.
  const char* keywords(int set) const override {
    if (set == 1) return primary_.constData();
    if (set == 2) return secondary_.constData();
    return nullptr;
  }

 private:
  QByteArray language_, primary_, secondary_;
};

using Make = std::function<QsciLexer*(QObject*)>;

// Makes a factory for a lexer that needs no setup. The explicit return type turns each concrete
// lexer into the base pointer that Make expects. Every call creates a new object, owned by the
// given parent.
template <class L>
Make plain() {
  return [](QObject* parent) -> QsciLexer* { return new L(parent); };
}

const QHash<QString, Make>& lexers() {
  // The lambda is called on the spot, so the table is complete before it is first seen and can be
  // const from then on.
  static const QHash<QString, Make> table = [] {
    // Several ids may share one lexer class: dockerfile is read as Bash, and vue, twig and php as
    // HTML.
    QHash<QString, Make> t = {
        {"bash", plain<QsciLexerBash>()},
        {"dockerfile", plain<QsciLexerBash>()},
        {"c", plain<QsciLexerCPP>()},
        {"cpp", plain<QsciLexerCPP>()},
        {"objectivec", plain<QsciLexerCPP>()},
        {"cmake", plain<QsciLexerCMake>()},
        {"csharp", plain<QsciLexerCSharp>()},
        {"css", plain<QsciLexerCSS>()},
        {"scss",
         [](QObject* parent) -> QsciLexer* {
           // SCSS is a mode of the CSS lexer, not a class of its own, so plain() is not enough.
           // The mode is set before the lexer is handed out. Less works the same way below.
           auto* css = new QsciLexerCSS(parent);
           css->setSCSSLanguage(true);
           return css;
         }},
        {"less",
         [](QObject* parent) -> QsciLexer* {
           auto* css = new QsciLexerCSS(parent);
           css->setLessLanguage(true);
           return css;
         }},
        {"diff", plain<QsciLexerDiff>()},
        {"dos", plain<QsciLexerBatch>()},
        {"django", plain<QsciLexerHTML>()},
        {"handlebars", plain<QsciLexerHTML>()},
        {"twig", plain<QsciLexerHTML>()},
        {"vue", plain<QsciLexerHTML>()},
        {"php", plain<QsciLexerHTML>()},
        {"xml", plain<QsciLexerXML>()},
        {"ini", plain<QsciLexerProperties>()},
        {"properties", plain<QsciLexerProperties>()},
        {"java", plain<QsciLexerJava>()},
        {"javascript", plain<QsciLexerJavaScript>()},
        {"json", plain<QsciLexerJSON>()},
        {"latex", plain<QsciLexerTeX>()},
        {"lua", plain<QsciLexerLua>()},
        {"makefile", plain<QsciLexerMakefile>()},
        {"markdown", plain<QsciLexerMarkdown>()},
        {"perl", plain<QsciLexerPerl>()},
        {"python", plain<QsciLexerPython>()},
        {"ruby", plain<QsciLexerRuby>()},
        {"sql", plain<QsciLexerSQL>()},
        {"pgsql", plain<QsciLexerSQL>()},
        {"yaml", plain<QsciLexerYAML>()},
    };
    // insert() would replace an entry with the same key. No id stands in both lists now, so keep a
    // new keyword language out of the list above.
    for (auto it = cLikeKeywords().constBegin(); it != cLikeKeywords().constEnd(); ++it) {
      // Key and words are copied so that each factory owns its values; the iterator moves on and
      // is gone when the factory is called.
      const QString language = it.key();
      const Keywords words = it.value();
      t.insert(language,
               [language, words](QObject* parent) -> QsciLexer* { return new KeywordLexer(language, words, parent); });
    }
    return t;
  }();
  return table;
}

// What a style's description names, to the class it draws as; the first match wins.
struct ClassRule {
  // Searched for anywhere in the description, ignoring case, so a short pattern also hits inside
  // longer words.
  QRegularExpression pattern;
  QString cls;
};

// The order carries meaning, since a description often fits several rules. "Secondary keywords and
// identifiers" fits both "secondary" and "keyword", and becomes built_in because that rule comes
// first.
const QList<ClassRule>& classRules() {
  static const QList<ClassRule> rules = [] {
    const auto rule = [](const char* pattern, const char* cls) {
      return ClassRule{QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption),
                       QString::fromLatin1(cls)};
    };
    // Broad patterns must stay below the narrower ones they overlap. "key" in the attribute rule
    // would also hit "Keyword", which the keyword rule above it has already taken. Likewise "Class
    // name" ends at built_in, while "Class selector" passes on to the last rule.
    return QList<ClassRule>{
        rule("comment|documentation", "comment"),
        rule("regular expression|regex", "regexp"),
        rule("here document|heredoc|string|character|backtick|quoted|verbatim|cdata|value", "string"),
        rule("number|numeric", "number"),
        rule("pre-?processor|directive|meta|decorator|shebang", "meta"),
        rule("secondary|keyword set 2|type|built-?in|global class|function name|class name", "built_in"),
        rule("keyword|reserved|variable name|@-rule|at-rule|important", "keyword"),
        rule("tag", "tag"),
        rule("attribute|property|key", "attr"),
        rule("section|header|heading|title", "section"),
        rule("variable|parameter|substitution|scalar|array|hash|identifier 2", "variable"),
        rule("added|insert", "addition"),
        rule("removed|delet", "deletion"),
        rule("emphasis|italic", "emphasis"),
        rule("strong|bold", "strong"),
        rule("link|url", "link"),
        rule("list|bullet", "bullet"),
        rule("operator|punctuation|brace", "operator"),
        rule("error|unclosed|bad", "deletion"),
        rule("symbol|label|literal|constant|boolean", "literal"),
        rule("class|selector", "selector-class"),
    };
  }();
  return rules;
}

}  // namespace

// The id must match a key exactly, case included; an unknown one gives null. Each call returns a
// new lexer, so callers never share one by accident.
QsciLexer* makeEditorLexer(const QString& languageId, QObject* parent) {
  const auto it = lexers().constFind(languageId);
  // The end check comes first because the end iterator must not be dereferenced.
  return it == lexers().constEnd() ? nullptr : (*it)(parent);
}

// True exactly for the ids that makeEditorLexer() has a factory for, and answered without creating
// a lexer.
bool hasEditorLexer(const QString& languageId) { return lexers().contains(languageId); }

// Walks the rules from the top and stops at the first hit. "Double-quoted string" gives "string"
// at the third rule.
QString highlightClassOf(const QsciLexer& lexer, int style) {
  const QString description = lexer.description(style);
  for (const ClassRule& rule : classRules()) {
    if (rule.pattern.match(description).hasMatch()) return rule.cls;
  }
  // Descriptions that name nothing special, such as "Default" or "Identifier", end here, and so
  // does the empty description QScintilla gives for a style the lexer does not use.
  return QStringLiteral("root");
}

}  // namespace quorindal
