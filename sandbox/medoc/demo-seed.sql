-- Seed of the README's demo: the two demo firms, earlier queries to the tax service with their
-- journal entries, and answers that cover some of their counterparties.
insert into firm (id, edrpou, dept, name) values (101, '12345678', 0, 'ТОВ "Ромашка"');
insert into firm (id, edrpou, dept, name) values (102, '87654321', 1, 'ПП "Калина"');

-- November: a query of three counterparties, answered for two of them.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (1, 'D0000000-0000-0000-0000-000000000001', '7435', 'P2000201', null, '2026-11-12 10:15:00', '2026-11-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1, 1, 1, 'TAB1_A1', '30991664');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1, 1, 2, 'TAB1_A1', '14360570');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1, 1, 3, 'TAB1_A1', '00032129');
insert into govqry (code, idorg, IDPART, TODATE, FORDATE, FILENAME, CARDCODE, formcode)
  values (1, 101, 0, '2026-11-12', '2026-11-12', '', 1, 7435);
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (2, null, '7435', 'P2000201', 1, '2026-11-14 09:00:00', '2026-11-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 1, 'TAB1_A1', '30991664');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 1, 'TAB1_A2', '309916626596');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 1, 'TAB1_A3', '100344837');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 1, 'TAB1_A4', '01.01.2015');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 2, 'TAB1_A1', '00032129');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 2, 'TAB1_A2', '000321226554');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 2, 'TAB1_A3', '200150011');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (2, 1, 2, 'TAB1_A4', '15.07.2011');

-- December: a query not answered yet.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (3, 'D0000000-0000-0000-0000-000000000003', '7435', 'P2000201', null, '2026-12-01 14:30:00', '2026-12-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (3, 1, 1, 'TAB1_A1', '21560766');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (3, 1, 2, 'TAB1_A1', '33218467');
insert into govqry (code, idorg, IDPART, TODATE, FORDATE, FILENAME, CARDCODE, formcode)
  values (2, 101, 0, '2026-12-01', '2026-12-01', '', 3, 7435);

set generator gen_govqry_id to 2;

commit;
