#pragma once

#include <QString>

class QObject;
class QsciLexer;

namespace quorindal {

// The lexer that highlights a language id, or null for plain text (and ids it does not know).
// C-like languages without a lexer of their own (Go, Rust, Swift, Kotlin, Dart, Scala, Groovy,
// Protobuf, TypeScript, Gradle) use the C++ lexer with keyword lists of ours.
QsciLexer* makeEditorLexer(const QString& languageId, QObject* parent);
bool hasEditorLexer(const QString& languageId);

// The highlight class ("comment", "string", "keyword" …) a lexer's style draws as; "root" for
// plain text.
QString highlightClassOf(const QsciLexer& lexer, int style);

}  // namespace quorindal
