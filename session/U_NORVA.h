#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QImage>
#include <QString>

#include <memory>

namespace db {
class Query;
}

// Small routines that every screen calls: server clock, current company and user, one-value
// look-ups, sequence numbers, the IN-list table, the workstation name and text helpers.
// Each database routine runs one statement on a temporary query of its own.

core::TDateTime DataHoraServidor();
core::Variant EmpresaAtual();
QString NomeEmpresa(double codigoEmpresa);
std::unique_ptr<QImage> LogotipoEmpresa();  // nothing when there is no logo; never raises
QString UsuarioBanco();
core::Variant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave,
                         const core::Variant &valorChave, const QString &condicao);
core::Variant ValorConfiguracao(const QString &campo);
double ProximoSequencial(const QString &nome);
bool RegistroAlterado(db::Query *query);
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const core::Variant &valor);
QString SubstituiTexto(const QString &texto, const QString &procurado, const QString &novo);
void SubstituiTextoSQL(db::Query *query, const QString &procurado, const QString &novo);
QString NomeEstacao();
void RegistraUsoLayout(const QString &databaseName, double idLayoutExp);
QString HexParaTexto(const QString &hex);
core::Variant Iif(const core::Variant &condicao, const core::Variant &verdadeiro, const core::Variant &falso);
QString ParametrosSessaoBDE();
