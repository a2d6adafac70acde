-- Fixture of the selection window's tests: one firm; in October 2016 six outgoing tax invoices
-- of five counterparties (30991664 twice, one name with a line break); in November 2016 a
-- register whose second row names no document.
insert into firm (id, edrpou, dept, name) values (101, '12345678', 0, 'ТОВ "Ромашка"');

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (501, null, '', 'J1201016', null, '2016-10-05 10:00:00', '2016-10-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (501, 'EDR_POK', '30991664');
insert into docfield (cardcode, fieldname, fieldvalue) values (501, 'N3', 'ТОВ "Агросвіт"');
insert into docfield (cardcode, fieldname, fieldvalue) values (501, 'N11', '05.10.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (501, 'N2_11', '11');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (1, '12345678', 10100, 1, '2016-10-05', 501);

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (502, null, '', 'J1201016', null, '2016-10-07 10:00:00', '2016-10-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (502, 'EDR_POK', '14360570');
insert into docfield (cardcode, fieldname, fieldvalue) values (502, 'N3', 'ПАТ "Київхліб"');
insert into docfield (cardcode, fieldname, fieldvalue) values (502, 'N11', '07.10.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (502, 'N2_11', '12');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (2, '12345678', 10100, 1, '2016-10-07', 502);

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (503, null, '', 'J1201016', null, '2016-10-10 10:00:00', '2016-10-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (503, 'EDR_POK', '30991664');
insert into docfield (cardcode, fieldname, fieldvalue) values (503, 'N3', 'ТОВ "Агросвіт"');
insert into docfield (cardcode, fieldname, fieldvalue) values (503, 'N11', '10.10.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (503, 'N2_11', '13');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (3, '12345678', 10100, 1, '2016-10-10', 503);

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (504, null, '', 'J1201016', null, '2016-10-12 10:00:00', '2016-10-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (504, 'EDR_POK', '36425142');
insert into docfield (cardcode, fieldname, fieldvalue) values (504, 'N3', 'ТОВ "Будівельна' || ascii_char(13) || ascii_char(10) || 'компанія"');
insert into docfield (cardcode, fieldname, fieldvalue) values (504, 'N11', '12.10.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (504, 'N2_11', '14');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (4, '12345678', 10100, 1, '2016-10-12', 504);

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (505, null, '', 'J1201016', null, '2016-10-15 10:00:00', '2016-10-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (505, 'EDR_POK', '33218467');
insert into docfield (cardcode, fieldname, fieldvalue) values (505, 'N3', 'ТОВ "Світанок"');
insert into docfield (cardcode, fieldname, fieldvalue) values (505, 'N11', '15.10.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (505, 'N2_11', '15');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (5, '12345678', 10100, 1, '2016-10-15', 505);

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (506, null, '', 'J1201016', null, '2016-10-20 10:00:00', '2016-10-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (506, 'EDR_POK', '21560766');
insert into docfield (cardcode, fieldname, fieldvalue) values (506, 'N3', 'ПрАТ "Телеком Плюс"');
insert into docfield (cardcode, fieldname, fieldvalue) values (506, 'N11', '20.10.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (506, 'N2_11', '16');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (6, '12345678', 10100, 1, '2016-10-20', 506);

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (601, null, '', 'J1201016', null, '2016-11-02 10:00:00', '2016-11-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (601, 'EDR_POK', '14360570');
insert into docfield (cardcode, fieldname, fieldvalue) values (601, 'N3', 'ПАТ "Київхліб"');
insert into docfield (cardcode, fieldname, fieldvalue) values (601, 'N11', '02.11.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (601, 'N2_11', '21');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (7, '12345678', 10100, 1, '2016-11-02', 601);
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (8, '12345678', 10100, 1, '2016-11-03', 699);
insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values (603, null, '', 'J1201016', null, '2016-11-04 10:00:00', '2016-11-01', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (603, 'EDR_POK', '21560766');
insert into docfield (cardcode, fieldname, fieldvalue) values (603, 'N3', 'ПрАТ "Телеком Плюс"');
insert into docfield (cardcode, fieldname, fieldvalue) values (603, 'N11', '04.11.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (603, 'N2_11', '23');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (9, '12345678', 10100, 1, '2016-11-04', 603);

commit;
