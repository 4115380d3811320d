#pragma once

#include "platform/core/Variant.h"
#include "platform/db/Field.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One named label parameter, bound to the layout query's parameter of the same name.
struct TParametrosEtiqueta
{
    QString nome;  // compared without regard to case
    core::Variant valor;
    db::FieldType tipoDados = db::FieldType::Unknown;  // given to the query parameter before the value
};
using PParametrosEtiqueta = TParametrosEtiqueta *;

// The parameters of one print call; the list owns its entries. There is no removal or replacement: a
// name added twice is found only in its first entry.
class TParametrosEtiquetaList
{
public:
    TParametrosEtiquetaList() = default;
    TParametrosEtiquetaList(const TParametrosEtiquetaList &) = delete;
    TParametrosEtiquetaList &operator=(const TParametrosEtiquetaList &) = delete;
    TParametrosEtiquetaList(TParametrosEtiquetaList &&) = default;
    TParametrosEtiquetaList &operator=(TParametrosEtiquetaList &&) = default;

    int Add(std::unique_ptr<TParametrosEtiqueta> valor);  // its index
    int Add(const QString &nome, db::FieldType tipoDados, const core::Variant &valor);
    int Count() const { return int(m_itens.size()); }
    PParametrosEtiqueta Items(int indice) const { return m_itens.at(size_t(indice)).get(); }
    // The first entry whose name is the given one in upper case; null when none is.
    PParametrosEtiqueta Params(const QString &nome) const;

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_itens;
};

// Writes one label text to a printer port; raises on failure.
using TEnvioImpressora = std::function<void(const QString &texto, const QString &porta)>;

// Prints every label of a new-style layout: one label per row of the layout's query (or of `sqlFixa`
// when not empty), its placeholders "<<COLUNA>>" and "<<UNICODE COLUNA>>" filled from the row, each
// handed to `envia` with the port and its use recorded. The resolution code ("1" 203 dpi, "2" 300,
// "3" 600) is read from the station's device parameters when empty. Every failure raises with the
// operator's message; labels already sent stay sent.
bool ImprimeEtiquetaZPL(const TParametrosEtiquetaList &lista, const QString &porta, const QString &sqlFixa,
                        const QString &resolucao, double idLayout, const TEnvioImpressora &envia);

// The same, each label written to the port by EnviaImpressora.
bool ImprimeEtiquetaZPL(const TParametrosEtiquetaList &lista, const QString &porta, const QString &sqlFixa,
                        const QString &resolucao, double idLayout);

// The first label ImprimeEtiquetaZPL would send, composed the same way but neither sent nor recorded;
// empty when the query has no row. Raises as ImprimeEtiquetaZPL does.
QString PrimeiraEtiquetaZPL(const TParametrosEtiquetaList &lista, const QString &sqlFixa, const QString &resolucao,
                            double idLayout);

// The station's printer resolution code ("1" when the station has no device parameters).
QString ResolucaoEstacao();

// The label text with the row's columns put in place of their placeholders, column by column.
QString PreencheEtiquetaZPL(const QString &modelo, const std::vector<std::pair<QString, QString>> &colunas);
