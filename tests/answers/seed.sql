-- Queries to the tax service and their answers for the certificates tests. PERDATE is the first
-- day of a document's period month, as M.E.Doc keeps it; CRTDATE is when it was made.
insert into firm (id, edrpou, dept, name) values (101, '12345678', 0, 'ТОВ "Ромашка"');
insert into firm (id, edrpou, dept, name) values (102, '87654321', 1, 'ПП "Калина"');

-- February 2016: created just before 15.02, at the very start of 15.02, and on 29.02.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (201, null, '7435', 'P2000201', null, '2016-02-14 18:00:00', '2016-02-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (201, 1, 1, 'TAB1_A1', '70000001');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (202, null, '7435', 'P2000201', 0, '2016-02-15 00:00:00', '2016-02-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (202, 1, 1, 'TAB1_A1', '70000002');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (203, null, '7435', 'P2000201', 202, '2016-02-29 12:00:00', '2016-02-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (203, 1, 1, 'TAB1_A1', '70000002');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (203, 1, 1, 'TAB1_A2', '700000020000');

-- March 2016. Query 301 names 11111111 and 22222222 twice each; its answer 302 (created late
-- on 10.03) covers 11111111 and 33333333 but not 22222222 and 44444444.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (301, null, '7435', 'P2000201', null, '2016-03-04 10:00:00', '2016-03-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 1, 'TAB1_A1', '11111111');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 2, 'TAB1_A1', '22222222');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 2, 'TAB1_A4', '01.01.2016');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 3, 'TAB1_A1', '33333333');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 4, 'TAB1_A1', '22222222');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 5, 'TAB1_A1', '44444444');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (301, 1, 6, 'TAB1_A1', '11111111');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (302, null, '7435', 'P2000201', 301, '2016-03-10 23:30:00', '2016-03-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 1, 'TAB1_A1', '11111111');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 1, 'TAB1_A2', '111111111111');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 1, 'TAB1_A3', '100000001');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 1, 'TAB1_A4', '01.01.2015');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 2, 'TAB1_A1', '33333333');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 2, 'TAB1_A2', '333333333333');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 2, 'TAB1_A3', '100000003');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 2, 'TAB1_A4', '15.07.2011');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (302, 1, 2, 'TAB1_A5', '31.12.2016');
-- Created at the start of the day after 10.03.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (303, null, '7435', 'P2000201', null, '2016-03-11 00:00:00', '2016-03-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (303, 1, 1, 'TAB1_A1', '55555555');
-- Another form and another firm: never listed for this firm's queries.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (304, null, '', 'J1201009', null, '2016-03-05 09:00:00', '2016-03-01', '12345678');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (305, null, '7435', 'P2000201', null, '2016-03-06 09:00:00', '2016-03-01', '87654321');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (305, 1, 1, 'TAB1_A1', '66666666');
-- A late answer to the February query 201.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (306, null, '7435', 'P2000201', 201, '2016-03-31 09:00:00', '2016-03-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (306, 1, 1, 'TAB1_A1', '70000001');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (306, 1, 1, 'TAB1_A2', '700000010000');

-- April 2016, created on its first day.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (401, null, '7435', 'P2000201', null, '2016-04-01 08:00:00', '2016-04-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (401, 1, 1, 'TAB1_A1', '77777777');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (401, 1, 1, 'TAB1_A2', '777777777777');

-- November 2016 to February 2017: a December query answered in January.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (1101, null, '7435', 'P2000201', null, '2016-11-30 17:00:00', '2016-11-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1101, 1, 1, 'TAB1_A1', '81000000');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (1201, null, '7435', 'P2000201', null, '2016-12-28 11:00:00', '2016-12-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1201, 1, 1, 'TAB1_A1', '82000001');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1201, 1, 2, 'TAB1_A1', '82000002');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (1301, null, '7435', 'P2000201', 1201, '2017-01-03 10:00:00', '2017-01-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1301, 1, 1, 'TAB1_A1', '82000002');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1301, 1, 1, 'TAB1_A2', '820000020000');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1301, 1, 1, 'TAB1_A3', '200000002');
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (1401, null, '7435', 'P2000201', null, '2017-02-02 12:00:00', '2017-02-01', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (1401, 1, 1, 'TAB1_A1', '84000000');

-- August 2016: a query without a creation date and without rows.
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (801, null, '7435', 'P2000201', null, null, '2016-08-01', '12345678');

commit;
