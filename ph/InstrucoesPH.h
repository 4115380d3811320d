#pragma once

#include <QStringList>

// The statements of the pH entry screens, in one place so that the server's tests run them as the
// screens send them.
namespace InstrucoesPH {

// The active slaughter lines the user may see, the current company's first.
const QStringList &LinhasProducao();
// The openings of a line on a slaughter date, with their line, chamber and inspector.
const QStringList &Aberturas();
// An opening written back.
const QStringList &GravaAbertura();
// Every item of the opening (item 0) or one item: the lots of its quarters that went to a deboning for a
// sales order, shipped or cancelled.
const QStringList &ValidaRegistroExpedidos();
// The carcasses addressed to a chamber (through either half's address) from a slaughter date on.
const QStringList &ValidaRegistrosLiberados();
// Generates the openings of a line on a slaughter date (again: nothing is doubled).
const QStringList &GeraAberturas();
// Generates the items of an opening (again: nothing is doubled).
const QStringList &GeraItens();
// The items of an opening, both halves of each carcass, with what the grid shows of each.
QStringList Itens();
// An item written back.
const QStringList &GravaItem();

} // namespace InstrucoesPH
